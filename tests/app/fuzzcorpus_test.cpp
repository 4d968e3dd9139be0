// Replays the fuzzer's corpus through the generated documents' property:
// the fuzz target only sees statuses, compiling each shader there would slow
// it down a thousandfold. scripts/fuzz runs this after fuzzing with
// ORV_FUZZ_CORPUS set to the corpus directory; without it there is nothing to
// replay.

#include "support/runorv.h"
#include "support/statusproperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs at a time: the corpus grows without bound over long fuzzing sessions,
// and every document of a chunk is held in memory with its output.
constexpr std::size_t kChunk = 200;

std::vector<std::string> corpusFiles(const std::string& directory)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpus, KeepsWhatItsStatusPromises)
{
    const char* const directory = std::getenv("ORV_FUZZ_CORPUS");
    if (directory == nullptr) {
        GTEST_SKIP() << "ORV_FUZZ_CORPUS names no corpus to replay";
    }
    ASSERT_TRUE(fs::is_directory(directory)) << directory << " is not a directory";
    const std::vector<std::string> files = corpusFiles(directory);
    ASSERT_FALSE(files.empty()) << directory << " holds no file: the fuzzer seeds its corpus, so it did not run";

    std::size_t compiled = 0;
    std::size_t unvalidated = 0;
    for (std::size_t first = 0; first < files.size(); first += kChunk) {
        const std::size_t last = std::min(files.size(), first + kChunk);
        std::vector<std::string> documents;
        for (std::size_t i = first; i < last; ++i) {
            documents.push_back(orvtest::readText(files[i]));
        }
        const std::vector<orvtest::DocumentRun> runs = orvtest::runOrvOnDocuments(documents);
        std::size_t tooLong = 0;
        for (const orvtest::StatusBreach& breach : orvtest::findStatusBreaches(runs, std::size_t(4) << 20, &tooLong)) {
            ADD_FAILURE() << files[first + breach.index] << ": " << breach.reason;
        }
        unvalidated += tooLong;
        for (const orvtest::DocumentRun& run : runs) {
            compiled += run.result.status == 0 ? 1 : 0;
        }
    }
    std::cout << files.size() << " corpus files replayed, " << compiled << " compiled, " << unvalidated
              << " of them too long to validate\n";
}

} // namespace
