/*
 * Runs a small HTTP server for the page's files and at most one document. runServe parses the
 * arguments, picks the folder with findPageFolder and checks that the files exist before it binds
 * a port. Each request then goes through PageFiles::find, which turns a path into a local file and
 * content type without touching the disk, and through readWhole, which reads that file afresh. The
 * startup check and the lookup share one list of names, so a new page file has to be added there.
 */
#include "pageserver.h"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

namespace orv {

namespace {

constexpr const char* kDocumentPath = "/document.orv.json";
// Loopback only: the page and the document are for the user at this machine.
constexpr const char* kHost = "127.0.0.1";

std::string getContentType(const std::string& name)
{
    // extension() keeps the dot and takes only the last part, so "a.min.js" gives ".js". The
    // comparisons below are case-sensitive.
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".html")
        return "text/html; charset=utf-8";
    if (extension == ".css")
        return "text/css; charset=utf-8";
    if (extension == ".js")
        return "text/javascript; charset=utf-8";
    // Browsers compile WebAssembly while it streams in only when it arrives with exactly this
    // type.
    if (extension == ".wasm")
        return "application/wasm";
    return "application/octet-stream";
}

optional<std::string> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullopt;
    std::ostringstream content;
    // An empty file yields an empty string, not nullopt: inserting no characters sets the failbit
    // of content, not of file, and str() still works.
    content << file.rdbuf();
    if (file.bad())
        return nullopt;
    return content.str();
}

} // namespace

PageFiles::PageFiles(std::string folder, std::string documentPath)
    : m_folder(std::move(folder))
    , m_documentPath(std::move(documentPath))
{
}

const std::vector<std::string>& PageFiles::listPageFiles()
{
    static const std::vector<std::string> files = {"index.html", "style.css",   "playground.js", "relief.js",
                                                   "png.js",     "examples.js", "orv.js",        "orv.wasm"};
    return files;
}

optional<PageFiles::File> PageFiles::find(const std::string& path) const
{
    // Compared before the list, as the document lies outside the page's folder. Without a document
    // the path is simply unknown.
    if (path == kDocumentPath) {
        if (m_documentPath.empty())
            return nullopt;
        return File{m_documentPath, "application/json; charset=utf-8"};
    }
    if (path.empty() || path.front() != '/')
        return nullopt;
    // "/style.css" becomes "style.css", while "//style.css" becomes "/style.css" and matches
    // nothing. The comparison is exact, so the caller must cut off a query first.
    const std::string name = path == "/" ? "index.html" : path.substr(1);
    for (const std::string& file : listPageFiles()) {
        if (name == file)
            return File{(std::filesystem::path(m_folder) / file).string(), getContentType(file)};
    }
    return nullopt;
}

std::string findPageFolder(const std::string& executable)
{
    // A variable that is set but empty counts as unset. The folder is not checked here; runServe
    // reports what it lacks.
    if (const char* chosen = std::getenv("ORV_PAGE_FOLDER"); chosen && *chosen)
        return chosen;
    std::error_code error;
    // canonical() resolves symbolic links, so the three parent steps start from the real program:
    // /usr/libexec/orv/orv-serve leads to /usr, and so to /usr/share/orv/web.
    const std::filesystem::path program = std::filesystem::canonical(executable, error);
    if (!error) {
        const std::filesystem::path installed =
            program.parent_path().parent_path().parent_path() / "share" / "orv" / "web";
        // With the error_code overload, a folder that cannot be examined counts as absent instead
        // of throwing.
        if (std::filesystem::exists(installed / "index.html", error))
            return installed.string();
    }
    return ORV_SOURCE_WEB_FOLDER;
}

int runServe(int argc, const char* const argv[])
{
    CLI::App app("Serves orv's page, the compiler in the browser with a live preview, on 127.0.0.1.", "orv serve");
    int port = 8765;
    std::string document;
    app.add_option("--port", port, "Listen on port N (default 8765; 0: any free port)")
        ->type_name("N")
        ->check(CLI::Range(0, 65535));
    app.add_option("DOCUMENT", document,
                   "Show this terrain document, reloaded when it changes on disk")
        ->type_name("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit() prints the help or the error message. Help ends with 0, and CLI11's various error
        // codes all become 2, which keeps bad usage apart from the 1 of the failures below.
        return app.exit(error) == 0 ? 0 : 2;
    }

    // Linux's link to the running program, which works even when argv[0] is a bare name found
    // through PATH.
    const PageFiles files(findPageFolder("/proc/self/exe"), document);
    for (const std::string& file : PageFiles::listPageFiles()) {
        if (!std::filesystem::exists(std::filesystem::path(files.getFolder()) / file)) {
            std::cerr << "Error: The page's file " << file << " is missing from " << files.getFolder()
                      << (file == "orv.js" || file == "orv.wasm" || file == "examples.js"
                              ? " (scripts/build-wasm builds it)\n"
                              : "\n");
            return 1;
        }
    }
    // Read only to find out at startup whether it opens; the content is dropped, since each
    // request reads the file again.
    if (!document.empty() && !readWhole(document)) {
        std::cerr << "Error: Couldn't open file: " << document << "\n";
        return 1;
    }

    httplib::Server server;
    const std::string documentName = document.empty() ? "" : std::filesystem::path(document).filename().string();
    // Every request is answered here, before httplib's routing, from the raw
    // target: a path that is not one of the files is refused whatever it
    // decodes to.
    server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
        // "/orv.js?v=2" becomes "/orv.js". Without a "?", find() returns npos and substr() keeps
        // the whole target.
        const std::string target = request.target.substr(0, request.target.find('?'));
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            return httplib::Server::HandlerResponse::Handled;
        }
        // httplib runs this handler on its worker threads, possibly several at once. The captured
        // objects are only read here, and they outlive the server's loop because runServe blocks
        // in it.
        const optional<PageFiles::File> file = files.find(target);
        const optional<std::string> content = file ? readWhole(file->localPath) : nullopt;
        // A file that has disappeared since startup is answered like an unknown name.
        if (!content) {
            response.status = 404;
            response.set_content("Not found\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Keeps the browser from storing a copy, so that a changed document is seen at the next
        // request.
        response.set_header("Cache-Control", "no-store");
        if (target == kDocumentPath)
            response.set_header("X-Orv-Document", documentName);
        response.set_content(*content, file->contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    // Binding comes apart from listening so that the port the system chose for 0 is known before
    // the address is printed. Either way of binding gives -1 on failure.
    const int bound = port == 0 ? server.bind_to_any_port(kHost) : (server.bind_to_port(kHost, port) ? port : -1);
    if (bound < 0) {
        std::cerr << "Error: Couldn't listen on " << kHost << ":" << port << "\n";
        return 1;
    }
    port = bound;
    // std::endl flushes, so a program reading this through a pipe gets the address before the call
    // below blocks.
    std::cout << "Serving the page at http://" << kHost << ":" << port << "/"
              << (document.empty() ? "" : " with " + document) << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

} // namespace orv
