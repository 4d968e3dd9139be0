#pragma once

#include <string>

namespace orv {

/// Writes a file so that readers never see half of it and a failure leaves
/// what was there before: the content goes to a fresh temporary file in the
/// same folder, which replaces the target by a rename once complete.
class FileReplacement {
public:
    /// Reserves the temporary file beside `targetPath`; see isOpen.
    explicit FileReplacement(std::string targetPath);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// Removes the temporary file unless commit succeeded.
    ~FileReplacement();

    /// False, with the system's reason in getError, when no temporary file
    /// could be made.
    bool isOpen() const { return !m_temporaryPath.empty(); }
    const std::string& getError() const { return m_error; }

    /// Where the writer puts the content; it may reopen and truncate the file.
    const std::string& getTemporaryPath() const { return m_temporaryPath; }

    /// Gives the temporary file the target's permissions (a new file's usual
    /// ones when there is no target yet), flushes it to the disk and moves it
    /// onto the target. False, with the system's reason in `error`, when any
    /// step fails.
    bool commit(std::string& error);

private:
    std::string m_targetPath;
    std::string m_temporaryPath;
    std::string m_error;
    bool m_committed = false;
};

} // namespace orv
