#include "outputfile.h"

#include "symboliclinks.h"

#include <cerrno>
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

} // namespace

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
{
    if (m_path.empty()) {
        m_error = std::strerror(ENOENT);
        return;
    }
    const optional<std::vector<std::string>> chain = listSymbolicLinkChain(m_path, m_error);
    if (!chain)
        return;
    for (const std::string& link : *chain) {
        if (const optional<int> descriptor = getDescriptorNamed(link)) {
            // Written through as it is open (its offset and its append mode
            // too), as a shell writes to /dev/stdout: the file it names may
            // have no name, or be the end of a redirection with >>.
            useDescriptor(dup(*descriptor));
            return;
        }
    }
    const std::string& target = chain->back();
    struct stat status = {};
    if (stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            m_error = describeErrno();
            return;
        }
        status.st_mode = S_IFREG;
    }
    if (S_ISDIR(status.st_mode)) {
        m_error = std::strerror(EISDIR);
    } else if (S_ISREG(status.st_mode)) {
        m_replacement = std::make_unique<FileReplacement>(target);
        if (!m_replacement->isOpen())
            m_error = m_replacement->getError();
    } else {
        // Without O_CREAT or O_TRUNC, which a FIFO or a device does not take
        // as a file does; a FIFO waits here for its reader.
        useDescriptor(open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    }
}

void OutputFile::useDescriptor(int descriptor)
{
    if (descriptor < 0 || (m_direct = fdopen(descriptor, "wb")) == nullptr) {
        m_error = describeErrno();
        if (descriptor >= 0)
            close(descriptor);
    }
}

OutputFile::~OutputFile()
{
    if (m_direct != nullptr)
        std::fclose(m_direct);
}

std::FILE* OutputFile::getStream() const
{
    return m_replacement ? m_replacement->getStream() : m_direct;
}

bool OutputFile::write(std::string_view content)
{
    std::FILE* stream = getStream();
    if (stream == nullptr)
        return false;
    if (std::fwrite(content.data(), 1, content.size(), stream) == content.size())
        return true;
    if (m_error.empty())
        m_error = describeErrno();
    return false;
}

bool OutputFile::commit(std::string& error)
{
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    if (m_replacement)
        return m_replacement->commit(error);
    if (m_direct == nullptr) {
        error = m_error;
        return false;
    }
    errno = 0;
    const bool written = std::fflush(m_direct) == 0 && !std::ferror(m_direct);
    const int writeErrno = written ? 0 : (errno != 0 ? errno : EIO);
    const bool closed = std::fclose(m_direct) == 0;
    m_direct = nullptr;
    if (!written || !closed) {
        error = std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace orv
