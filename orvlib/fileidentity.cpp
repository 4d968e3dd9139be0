/*
 * Turns a path or standard input into a device and inode pair that can be compared for equality.
 * Symbolic links are followed first, and a file that is not there yet is known by its folder and
 * name.
 */
#include "fileidentity.h"

#include "symboliclinks.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace orv {

optional<FileIdentity> FileIdentity::of(const std::string& path)
{
    std::string ignored;
    const optional<std::string> target = followSymbolicLinks(path, ignored);
    if (!target)
        return nullopt;
    struct stat status = {};
    if (stat(target->c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return nullopt;
        // The empty name keeps an existing file apart from one yet to be made, whose name is never
        // empty.
        return FileIdentity(status.st_dev, status.st_ino, "");
    }
    const std::string folder = getFolderOf(*target);
    const std::string name = target->substr(folder.size());
    // An empty folder part means the current directory, which stat takes only as ".".
    if (errno != ENOENT || name.empty() || stat(folder.empty() ? "." : folder.c_str(), &status) != 0)
        return nullopt;
    return FileIdentity(status.st_dev, status.st_ino, name);
}

optional<FileIdentity> FileIdentity::ofStandardInput()
{
    struct stat status = {};
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode))
        return nullopt;
    return FileIdentity(status.st_dev, status.st_ino, "");
}

} // namespace orv
