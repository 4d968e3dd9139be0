// Writes the golden heights of every document of the golden corpus, and
// removes those of documents that left it: for scripts/refresh-golden-heights,
// after a deliberate change of heights only.

#include "support/goldenheights.h"
#include "support/runorv.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A document that cannot be computed, or a file that cannot be written, makes the exit status 1
// but does not end the run, so the remaining documents are still processed.
int main()
{
    std::set<fs::path> written;
    int status = 0;
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus()) {
        const orvtest::GoldenHeights computed =
            orvtest::computeGoldenHeights(orvtest::readText(document.documentPath), 1);
        if (!computed.error.empty()) {
            std::cerr << document.name << ": " << computed.error;
            status = 1;
            continue;
        }
        // The set compares paths by their text, so both this path and those found on disk are
        // normalised before they meet.
        const fs::path path = fs::path(document.heightsPath).lexically_normal();
        fs::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << orvtest::encodeHeights(computed.heights);
        // Output is buffered, and a full disk may show only when the buffer is written out, so the
        // stream is tested after a flush.
        if (!file.flush()) {
            std::cerr << path.string() << ": cannot be written\n";
            status = 1;
        }
        written.insert(path);
    }
    // Collected first and removed afterwards, so that the directory does not change while it is
    // being iterated.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ORV_TEST_DATA "/golden/heights")) {
        if (entry.is_regular_file() && written.count(entry.path().lexically_normal()) == 0)
            stale.push_back(entry.path());
    }
    for (const fs::path& path : stale) {
        std::cout << "removed " << path.string() << "\n";
        fs::remove(path);
    }
    return status;
}
