#pragma once

#include "optional.h"

#include <string>

#include <sys/types.h>

namespace orv {

/// The regular file a path names, or would name once written (see OutputFile:
/// its links followed): two paths name the same file (another spelling, a
/// hard link, a symbolic link to it) exactly when their identities are equal.
/// Only regular files, existing or not, have one here: they are what an output
/// could overwrite, while a terminal or a pipe may well be the input and the
/// output at once.
class FileIdentity {
public:
    /// Nothing when something other than a regular file is there, or when the
    /// path's folder cannot be found.
    static optional<FileIdentity> of(const std::string& path);
    static optional<FileIdentity> ofStandardInput();

    bool operator==(const FileIdentity& other) const
    {
        return m_device == other.m_device && m_inode == other.m_inode && m_newName == other.m_newName;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }

private:
    FileIdentity(dev_t device, ino_t inode, std::string newName)
        : m_device(device), m_inode(inode), m_newName(std::move(newName))
    {
    }

    // The file's, or for a file not yet there its folder's and its name.
    dev_t m_device;
    ino_t m_inode;
    std::string m_newName;
};

} // namespace orv
