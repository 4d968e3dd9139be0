/*
 * Follows the symbolic links of a path's last component step by step, and picks descriptor numbers
 * out of path text. listSymbolicLinkChain does the following: it asks lstat about the newest entry
 * and appends that link's target until an entry is no link or lstat fails. followSymbolicLinks
 * runs it and keeps the final entry, while getDescriptorNamed looks at characters alone and opens
 * nothing.
 */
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

optional<std::vector<std::string>> listSymbolicLinkChain(std::string path, std::string& error)
{
    std::vector<std::string> chain{path};
    for (;;) {
        struct stat status = {};
        if (lstat(chain.back().c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return chain;
        // The starting path counts as an entry, so 40 followed links make 41 entries; ELOOP comes
        // only if the 41st is a link too.
        if (chain.size() > kMostLinks) {
            error = std::strerror(ELOOP);
            return nullopt;
        }
        // Links under /proc may report size 0, hence the 255. The extra byte exposes truncation,
        // which readlink doesn't report: a full buffer means a longer target.
        std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(chain.back().c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = length < 0 ? std::strerror(errno) : "the link changed while it was read";
            return nullopt;
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        chain.push_back(!next.empty() && next.front() == '/' ? next : getFolderOf(chain.back()) + next);
    }
}

optional<std::string> followSymbolicLinks(std::string path, std::string& error)
{
    optional<std::vector<std::string>> chain = listSymbolicLinkChain(std::move(path), error);
    if (!chain)
        return nullopt;
    return std::move(chain->back());
}

optional<int> getDescriptorNamed(const std::string& path)
{
    for (const char* folder : {"/proc/self/fd/", "/dev/fd/"}) {
        const std::size_t length = std::strlen(folder);
        // Nine digits at most, so 999999999 is the largest result and the int cannot overflow.
        if (path.compare(0, length, folder) != 0 || path.size() == length || path.size() > length + 9)
            continue;
        int descriptor = 0;
        for (std::size_t index = length; index < path.size(); ++index) {
            if (path[index] < '0' || path[index] > '9')
                return nullopt;
            descriptor = descriptor * 10 + (path[index] - '0');
        }
        return descriptor;
    }
    return nullopt;
}

} // namespace orv
