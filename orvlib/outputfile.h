#pragma once

#include "filereplacement.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

/// The file that a command writes its result to, named by the path the user
/// gave. What is at the path decides how it is written:
/// - a symbolic link, or a chain of them, stands for the file it names, which
///   is written as below (created when it does not exist); the links stay;
/// - a regular file, or none yet, is replaced in one step (FileReplacement),
///   so that a failure leaves the old file as it was;
/// - anything else (a character device, a FIFO) is opened and written as it
///   is, never replaced by a regular file;
/// - a path that names a descriptor of this process (/dev/stdout,
///   /dev/fd/N, /proc/self/fd/N, or a link to one) writes to that descriptor;
/// - a folder is an error.
/// Opening comes first, so that a path that cannot be written is found before
/// the content is computed.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    /// Leaves a replaced file as it was unless commit succeeded.
    ~OutputFile();

    /// False, with the system's reason in getError, when the file cannot be
    /// written.
    bool isOpen() const { return getStream() != nullptr; }
    const std::string& getError() const { return m_error; }
    /// The path as it was given, for messages.
    const std::string& getPath() const { return m_path; }
    /// Whether the path names a regular file (or none yet, or a link to one)
    /// that is replaced in one step: not a device, a FIFO or a descriptor.
    bool isReplaced() const { return m_replacement != nullptr; }

    /// Where the content goes, open for writing; null when not open.
    std::FILE* getStream() const;

    /// Appends `content`; false, with the reason kept for commit, on failure.
    bool write(std::string_view content);

    /// Completes the file: the replacement moved onto the target, or the file
    /// written in place flushed and closed. False, with the system's reason in
    /// `error`, when that or an earlier write failed.
    bool commit(std::string& error);

private:
    /// Writes to `descriptor` (from open or dup: negative after a failure).
    void useDescriptor(int descriptor);

    std::string m_path;
    std::unique_ptr<FileReplacement> m_replacement;
    std::FILE* m_direct = nullptr;
    std::string m_error;
};

} // namespace orv
