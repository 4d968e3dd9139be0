#include "filereplacement.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

std::string describeErrno()
{
    return std::strerror(errno);
}

// The characters after the name's copy: a dot and six random ones.
constexpr std::size_t kSuffixLength = 7;
constexpr int kAttempts = 100;

/// The longest name the folder takes (NAME_MAX when it does not say).
std::size_t getNameLimit(const std::string& folder)
{
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

/// The start of `name` that leaves room for the dot in front and the suffix,
/// not cut inside a UTF-8 character.
std::string shortenName(const std::string& name, std::size_t nameLimit)
{
    const std::size_t room = nameLimit > kSuffixLength + 1 ? nameLimit - kSuffixLength - 1 : 0;
    if (name.size() <= room)
        return name;
    std::size_t length = room;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80)
        --length;
    return name.substr(0, length);
}

std::string makeRandomSuffix(std::random_device& random)
{
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix = ".";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    while (suffix.size() < kSuffixLength)
        suffix += kCharacters[pick(random)];
    return suffix;
}

/// Gives the new file the owner and the permissions of the one it replaces.
/// The owner only as far as this process may: root keeps another user's file
/// theirs; anyone else's replacement is their own, as a new file would be.
bool takeOverAttributes(int descriptor, const struct stat& existing)
{
    if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0
        && fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        // Neither allowed: the file is this process's, as a new one would be.
    }
    // After fchown, which may clear the set-user-ID bits.
    return fchmod(descriptor, existing.st_mode & 07777) == 0;
}

} // namespace

FileReplacement::FileReplacement(std::string targetPath)
    : m_targetPath(std::move(targetPath))
{
    const std::size_t slash = m_targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m_targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_targetPath : m_targetPath.substr(slash + 1);
    const std::string prefix = folder + "." + shortenName(name, getNameLimit(folder));
    std::random_device random;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < kAttempts; ++attempt) {
        m_temporaryPath = prefix + makeRandomSuffix(random);
        // The kernel applies the umask to 0666, as for any new file.
        descriptor = open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        m_error = describeErrno();
        m_temporaryPath.clear();
        return;
    }
    struct stat existing = {};
    if (stat(m_targetPath.c_str(), &existing) == 0 && !takeOverAttributes(descriptor, existing)) {
        m_error = describeErrno();
    } else if ((m_stream = fdopen(descriptor, "wb")) == nullptr) {
        m_error = describeErrno();
    }
    if (m_stream == nullptr) {
        close(descriptor);
        unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
}

FileReplacement::~FileReplacement()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
    if (!m_temporaryPath.empty() && !m_committed)
        unlink(m_temporaryPath.c_str());
}

bool FileReplacement::commit(std::string& error)
{
    if (!isOpen()) {
        error = m_error;
        return false;
    }
    errno = 0;
    bool written = std::fflush(m_stream) == 0 && !std::ferror(m_stream) && fsync(fileno(m_stream)) == 0;
    // The reason of a write that failed before is gone; EIO says what it was.
    const int writeErrno = written ? 0 : (errno != 0 ? errno : EIO);
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!written || !closed) {
        error = std::strerror(written ? errno : writeErrno);
        return false;
    }
    if (std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        error = describeErrno();
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace orv
