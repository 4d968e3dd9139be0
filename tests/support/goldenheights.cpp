/*
 * Pairs each document of the corpus with the path of its height file, computes heights on one
 * fixed grid, and encodes, decodes and compares heights by their bits. A caller takes the paths
 * from goldenCorpus, reads a document's text and passes it to computeGoldenHeights, then either
 * encodes the result for writing or sets it against decoded heights with describeDifference. No
 * changing state is shared. What ties the steps together is goldenGrid, which fixes how many
 * samples there are and which position an index stands for, so changing it makes the kept files no
 * longer match.
 */
#include "support/goldenheights.h"

#include "diagnostics.h"
#include "orv.h"
#include "support/documentcases.h"
#include "support/runorv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <utility>

namespace orvtest {

namespace {

namespace fs = std::filesystem;

// The length of a height file follows from this: 64 * 64 samples of 4 bytes make 16384 bytes.
constexpr std::size_t kGoldenSide = 64;
const std::string kHeightsDir = ORV_TEST_DATA "/golden/heights";
const std::string kGeneratedDir = ORV_TEST_DATA "/golden/generated";
const std::string kDocumentSuffix = ".orv.json";

// The group is also a subdirectory of the heights, so documents of the same name in two groups
// keep separate files.
GoldenDocument goldenDocument(const std::string& group, const std::string& name, const std::string& documentPath)
{
    return {group + "/" + name, documentPath, kHeightsDir + "/" + group + "/" + name + ".f32"};
}

std::vector<GoldenDocument> generatedDocuments()
{
    std::vector<GoldenDocument> documents;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGeneratedDir)) {
        const std::string file = entry.path().filename().string();
        // The strict comparison refuses a file called just ".orv.json", which would leave an empty
        // name, and keeps the subtraction from wrapping on shorter names. "hill.orv.json" has 13
        // characters and the suffix 9, which leaves "hill".
        if (file.size() > kDocumentSuffix.size() &&
            file.compare(file.size() - kDocumentSuffix.size(), kDocumentSuffix.size(), kDocumentSuffix) == 0) {
            const std::string name = file.substr(0, file.size() - kDocumentSuffix.size());
            documents.push_back(goldenDocument("generated", name, entry.path().string()));
        }
    }
    // A directory iterator gives its entries in no specified order.
    std::sort(documents.begin(), documents.end(),
              [](const GoldenDocument& a, const GoldenDocument& b) { return a.name < b.name; });
    return documents;
}

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    // Copying the bytes keeps the sign of a zero and the bits of a NaN, and avoids reading a float
    // through a pointer of another type, which is undefined.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string describeValue(float value)
{
    std::ostringstream text;
    // Nine significant digits are enough to tell any two different floats apart. 1.0f gives "1
    // (0x3f800000)".
    text << std::setprecision(9) << value << " (0x" << std::hex << std::setw(8) << std::setfill('0') << bitsOf(value)
         << ")";
    return text.str();
}

} // namespace

orv::cpu::Grid goldenGrid()
{
    orv::cpu::Grid grid;
    // Half a spacing puts the samples at cell centres: the first at 0.03125, the last at 0.03125 +
    // 63 * 0.0625 = 3.96875.
    grid.originX = grid.originY = 0.03125f;
    grid.spacingX = grid.spacingY = 0.0625f;
    grid.columns = grid.rows = kGoldenSide;
    grid.rowOrder = orv::cpu::RowOrder::BottomUp;
    return grid;
}

std::vector<GoldenDocument> goldenCorpus()
{
    std::vector<GoldenDocument> corpus;
    for (const DocumentCase& document : allDocumentCases()) {
        if (document.compiles()) {
            const bool example = document.directory == ORV_EXAMPLES;
            corpus.push_back(goldenDocument(example ? "examples" : "documents", document.name, document.documentPath()));
        }
    }
    const std::vector<GoldenDocument> generated = generatedDocuments();
    corpus.insert(corpus.end(), generated.begin(), generated.end());
    return corpus;
}

GoldenHeights computeGoldenHeights(const std::string& documentText, unsigned threads,
                                   const std::string& instructionSet)
{
    GoldenHeights result;
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(documentText, {}, diagnostics);
    // A failed read leaves no terrain and therefore no evaluator, so both failures reach the last
    // branch, where the messages are gathered. A refused instruction set is no diagnostic and gets
    // its own message.
    const std::unique_ptr<orv::cpu::Evaluator> evaluator = terrain ? terrain->createEvaluator(diagnostics) : nullptr;
    if (evaluator && !instructionSet.empty() && !evaluator->setInstructionSet(instructionSet)) {
        result.error = "no block loops of " + instructionSet + " on this processor";
    } else if (evaluator) {
        const orv::cpu::Grid grid = goldenGrid();
        // heightGrid writes through a bare pointer, so the vector needs its full size beforehand.
        result.heights.resize(grid.columns * grid.rows);
        evaluator->heightGrid(grid, result.heights.data(), threads);
    } else {
        for (const orv::Diagnostic& diagnostic : diagnostics.get())
            result.error += diagnostic.text;
    }
    return result;
}

std::string encodeHeights(const std::vector<float>& heights)
{
    std::string bytes;
    bytes.reserve(heights.size() * 4);
    for (const float height : heights) {
        const std::uint32_t bits = bitsOf(height);
        // Shifting from the lowest byte up gives little-endian order whatever the machine's own
        // order is: 1.0f, 0x3f800000, becomes the bytes 00 00 80 3f.
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((bits >> shift) & 0xffu));
    }
    return bytes;
}

bool decodeHeights(const std::string& bytes, std::vector<float>& heights)
{
    // Checked before the clear, so a refused input leaves the caller's heights as they were.
    if (bytes.size() % 4 != 0)
        return false;
    heights.clear();
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        std::uint32_t bits = 0;
        for (unsigned byte = 0; byte < 4; ++byte)
            bits |= std::uint32_t(static_cast<unsigned char>(bytes[at + byte])) << (8 * byte);
        float height;
        std::memcpy(&height, &bits, sizeof height);
        heights.push_back(height);
    }
    return true;
}

std::string describeDifference(const std::vector<float>& expected, const std::vector<float>& computed)
{
    std::ostringstream text;
    if (expected.size() != computed.size()) {
        text << computed.size() << " heights instead of " << expected.size();
        return text.str();
    }
    // Starts past the last index, so the first difference found replaces it through std::min.
    std::size_t first = expected.size();
    std::size_t differing = 0;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        // Comparing bits tells 0.0 from -0.0, which == calls equal, and lets a NaN match itself,
        // which == never does.
        if (bitsOf(expected[index]) != bitsOf(computed[index])) {
            first = std::min(first, index);
            ++differing;
        }
    }
    if (differing == 0)
        return "";
    // Turns the index back into a place, which holds for heights stored row by row on the golden
    // grid. Sample 130 is column 2 of row 2, at 0.15625, 0.15625.
    const orv::cpu::Grid grid = goldenGrid();
    const std::size_t column = first % grid.columns;
    const std::size_t row = first / grid.columns;
    text << differing << " of " << expected.size() << " heights differ; the first, sample " << first << " (column "
         << column << ", row " << row << " from the bottom, position "
         << grid.originX + static_cast<float>(column) * grid.spacingX << ", "
         << grid.originY + static_cast<float>(row) * grid.spacingY << "), is " << describeValue(computed[first])
         << " instead of " << describeValue(expected[first]);
    return text.str();
}

} // namespace orvtest
