/*
 * Writes a file by way of a temporary one beside the target, which takes the target's name only in
 * commit. Until a commit succeeds, the destructor deletes the temporary file, so a failed or
 * abandoned write leaves the target as it was.
 */
#include "render/filereplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orv::render {

namespace {

std::string describeErrno()
{
    return std::strerror(errno);
}

/// The permissions a newly created file gets from this process (mkstemp's are 0600).
mode_t getNewFileMode()
{
    // The mask can only be read by setting it, so the old one is put back at once; a mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

FileReplacement::FileReplacement(std::string targetPath)
    : m_targetPath(std::move(targetPath))
{
    // "out/a.png" gives the pattern "out/.a.png.XXXXXX": the same folder, because rename cannot
    // cross file systems.
    const std::size_t slash = m_targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m_targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_targetPath : m_targetPath.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) {
        m_error = "Couldn't create a file in the folder of " + m_targetPath + ": " + describeErrno();
        return;
    }
    close(descriptor);
    m_temporaryPath = buffer.data();
}

FileReplacement::~FileReplacement()
{
    if (isOpen() && !m_committed) {
        std::remove(m_temporaryPath.c_str());
    }
}

bool FileReplacement::commit(std::string& error)
{
    if (!isOpen()) {
        error = m_error;
        return false;
    }
    // The mode is set before the rename, so the target never appears with mkstemp's 0600.
    if (chmod(m_temporaryPath.c_str(), getNewFileMode()) != 0
        || std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        error = "Couldn't write " + m_targetPath + ": " + describeErrno();
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace orv::render
