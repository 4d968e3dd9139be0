#include "symboliclinks.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

} // namespace

std::string getFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

optional<std::string> followSymbolicLinks(std::string path, std::string& error)
{
    for (int links = 0;; ++links) {
        struct stat status = {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        if (links == kMostLinks) {
            error = std::strerror(ELOOP);
            return nullopt;
        }
        std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = length < 0 ? std::strerror(errno) : "the link changed while it was read";
            return nullopt;
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = !next.empty() && next.front() == '/' ? next : getFolderOf(path) + next;
    }
}

} // namespace orv
