// Random documents, valid and nearly valid, through the built `orv`: whatever
// a document holds, status 0 must mean a shader that compiles and status 1 a
// standard output with nothing but the progress line.

#include "support/documentgenerator.h"
#include "support/runorv.h"
#include "support/statusproperty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kDocumentsPerSeed = 50;

class GeneratedDocuments : public testing::TestWithParam<std::uint32_t> {};

TEST_P(GeneratedDocuments, KeepWhatTheirStatusPromises)
{
    orvtest::DocumentGenerator generator(GetParam());
    std::vector<std::string> documents;
    for (unsigned i = 0; i < kDocumentsPerSeed; ++i) {
        documents.push_back(generator.generate());
    }
    const std::vector<orvtest::DocumentRun> runs = orvtest::runOrvOnDocuments(documents);
    // The share that compiles shows whether the documents still reach the generator.
    unsigned compiled = 0;
    for (const orvtest::DocumentRun& run : runs) {
        compiled += run.result.status == 0 ? 1 : 0;
    }
    std::cout << "seed " << GetParam() << ": " << compiled << " of " << runs.size() << " documents compiled\n";
    for (const orvtest::StatusBreach& breach : orvtest::findStatusBreaches(runs)) {
        ADD_FAILURE() << "document " << breach.index << " of seed " << GetParam() << ": " << breach.reason
                      << "\n--- document:\n" << documents[breach.index];
    }
}

// Fixed, so that every run draws the same documents and a failure comes back.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedDocuments, testing::Values(1u, 2u, 3u, 1009u, 65537u, 4000000007u));

} // namespace
