#include "filereplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

std::string describeErrno()
{
    return std::strerror(errno);
}

/// The permissions the file gets: those of the file it replaces, or else what
/// a newly created file gets from this process (mkstemp's are 0600).
mode_t getReplacementMode(const std::string& targetPath)
{
    struct stat existing = {};
    if (stat(targetPath.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool flushToDisk(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool flushed = fsync(descriptor) == 0;
    return close(descriptor) == 0 && flushed;
}

} // namespace

FileReplacement::FileReplacement(std::string targetPath)
    : m_targetPath(std::move(targetPath))
{
    const std::size_t slash = m_targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m_targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_targetPath : m_targetPath.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) {
        m_error = describeErrno();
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
    if (chmod(m_temporaryPath.c_str(), getReplacementMode(m_targetPath)) != 0 || !flushToDisk(m_temporaryPath)
        || std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        error = describeErrno();
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace orv
