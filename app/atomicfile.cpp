/*
 * Writes through a stream to the temporary path that FileReplacement gives, and commits only when
 * the stream reports no failure.
 */
#include "atomicfile.h"

#include "filereplacement.h"

#include <fstream>

namespace orv {

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error)
{
    FileReplacement replacement(path);
    if (!replacement.isOpen()) {
        error = replacement.getError();
        return false;
    }
    std::ofstream file(replacement.getTemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes what is still buffered, so the check below also catches a failure that shows
    // only now.
    file.close();
    if (!file) {
        error = "the write failed";
        return false;
    }
    return replacement.commit(error);
}

} // namespace orv
