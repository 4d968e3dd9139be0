#pragma once

#include <cstdio>
#include <string>

namespace orv {

/// Writes a regular file so that readers never see half of it and a failure
/// leaves what was there before: the content goes to a fresh temporary file
/// in the same folder, which replaces the target by a rename once complete.
class FileReplacement {
public:
    /// Creates the temporary file beside `targetPath`, which is not a symbolic
    /// link (see OutputFile for the one that resolves them): with the target's
    /// permissions when it exists, else as a new file of this process (0666
    /// less the umask). Its name fits the folder's name limit whatever the
    /// target's length. See isOpen.
    explicit FileReplacement(std::string targetPath);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// Removes the temporary file unless commit succeeded.
    ~FileReplacement();

    /// False, with the system's reason in getError, when no temporary file
    /// could be made.
    bool isOpen() const { return m_stream != nullptr; }
    const std::string& getError() const { return m_error; }

    /// Where the writer puts the content, open for writing; null when not open.
    std::FILE* getStream() const { return m_stream; }
    const std::string& getTemporaryPath() const { return m_temporaryPath; }

    /// Flushes the temporary file to the disk, closes it and moves it onto
    /// the target. False, with the system's reason in `error`, when any step
    /// fails (a write that failed before included); the target is then as it was.
    bool commit(std::string& error);

private:
    std::string m_targetPath;
    std::string m_temporaryPath;
    std::FILE* m_stream = nullptr;
    std::string m_error;
    bool m_committed = false;
};

} // namespace orv
