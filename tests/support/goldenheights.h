#pragma once

#include "cpu/evaluator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvtest {

/// The grid of every golden height file: the centres of 64 x 64 cells of the
/// square from (0, 0) to (4, 4), row 0 at the lowest y. Every position is
/// exact in float, so that however a grid's positions come to be computed,
/// these are the same.
orv::cpu::Grid goldenGrid();

/// A document whose heights are kept, and the file that keeps them.
struct GoldenDocument {
    /// "examples/NAME", "documents/NAME" or "generated/NAME".
    std::string name;
    std::string documentPath;
    std::string heightsPath;
};

/// Every example, every test document of tests/data/documents that compiles,
/// and every document of tests/data/golden/generated (random documents
/// written once and kept as text, as the generator's output changes with the
/// built-in catalogue); each group sorted by name.
std::vector<GoldenDocument> goldenCorpus();

/// The heights of a document's chosen type on the golden grid, computed by
/// the CPU evaluator on `threads` threads with the block loops of
/// `instructionSet` (empty: the evaluator's own choice); none, with the
/// messages in `error`, when the document cannot be read or evaluated.
struct GoldenHeights {
    std::vector<float> heights;
    std::string error;
};
GoldenHeights computeGoldenHeights(const std::string& documentText, unsigned threads,
                                   const std::string& instructionSet = "");

/// Heights as a height file holds them: little-endian float32, one after another.
std::string encodeHeights(const std::vector<float>& heights);
/// The heights of a height file's bytes; false when their number is no
/// multiple of four.
bool decodeHeights(const std::string& bytes, std::vector<float>& heights);

/// Where `computed` first differs from `expected`, bit for bit (a NaN equals
/// only a NaN of the same bits), said for a person: how many heights differ,
/// the first one's index, column, row and position, and both values with
/// their bits. Empty when they are the same.
std::string describeDifference(const std::vector<float>& expected, const std::vector<float>& computed);

} // namespace orvtest
