#pragma once

#include "optional.h"

#include <string>
#include <vector>

namespace orv {

/// What `orv serve` answers a request for `path` (the request's path as
/// received, before any decoding) with: one of the page's files from its
/// folder, the document, or nothing. Only the names in the list are ever
/// served, so that no form of a path (`/../`, `%2e%2e`, a doubled slash)
/// reaches another file.
class PageFiles {
public:
    /// The page's files in `folder`; the document at `documentPath` (empty
    /// for none) as /document.orv.json.
    PageFiles(std::string folder, std::string documentPath);

    struct File {
        std::string localPath;
        std::string contentType;
    };
    optional<File> find(const std::string& path) const;

    /// The files the page needs, which must all be in its folder.
    static const std::vector<std::string>& listPageFiles();
    const std::string& getFolder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_documentPath;
};

/// The folder of the page's files for the orv-serve at `executable`: that
/// of the environment's ORV_PAGE_FOLDER when set, else the installed one (share/orv/web of the prefix whose libexec/orv holds it),
/// else the source tree's web/ that this build came from.
std::string findPageFolder(const std::string& executable);

/// `orv serve [--port N] [DOCUMENT]`: the arguments after "serve", the
/// program's name first.
int runServe(int argc, const char* const argv[]);

} // namespace orv
