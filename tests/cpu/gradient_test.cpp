// The exact gradients of the CPU evaluator: against central differences of
// its own heights, on every document of the golden corpus and on a document
// per built-in; the heights beside them the plain evaluator's, bit for bit;
// and every block runner and the folding of constants computing the same
// derivative bits.

#include "cpu/blockrunner.h"
#include "cpu/evaluator.h"
#include "cpu/noise.h"
#include "cpu/operation.h"
#include "cpu/program.h"
#include "cpu/programbuilder.h"
#include "diagnostics.h"
#include "model/builtintype.h"
#include "orv.h"
#include "support/documentgenerator.h"
#include "support/goldenheights.h"
#include "support/runorv.h"
#include "support/signaturedocument.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orv::cpu::Evaluator;
using orv::cpu::Grid;
using orv::cpu::Position;

struct GradientEvaluator {
    std::unique_ptr<orv::Terrain> terrain;
    std::unique_ptr<Evaluator> evaluator;
    std::string error;
};

GradientEvaluator createGradientEvaluator(const std::string& text)
{
    GradientEvaluator result;
    orv::DiagnosticList diagnostics;
    result.terrain = orv::Terrain::read(text, {}, diagnostics);
    if (result.terrain)
        result.evaluator = result.terrain->createGradientEvaluator(diagnostics);
    for (const orv::Diagnostic& diagnostic : diagnostics.get())
        result.error += diagnostic.text;
    return result;
}

// 256 x 256 cell centres of the square (0, 0) to (2, 2).
Grid checkGrid()
{
    Grid grid;
    grid.originX = grid.originY = 0.00390625f;
    grid.spacingX = grid.spacingY = 0.0078125f;
    grid.columns = grid.rows = 256;
    return grid;
}

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// The comparison of a grid's exact gradients with central differences of the
/// heights. A point agrees when both components are within 1 % of the
/// gradient's range (over both components and the whole grid) of the central
/// difference at one of the steps 1/16, 1/64 ... 1/16384 of the grid's
/// spacing: the longer steps rise above the heights' rounding, the shorter
/// ones no longer reach a kink nearby (steps shorter than 4 float spacings of
/// the position are not taken, nor those over which a float spacing of the
/// height is more than the tolerance's change).
///
/// A point that does not agree must be next to a kink: in every component
/// that disagrees, on one side of the point or the other,
/// - the forward and backward differences at the shortest step disagree with
///   each other: the height bends or jumps within that step; or
/// - the exact gradient jumps: from the point to the sample at the shortest
///   step it changes by more than the tolerance, or between two samples of
///   neighbouring steps (s/4 and s) by more than the tolerance and by more
///   than 64 times its change from the point to the nearer one. A smooth
///   gradient changes about 3 times as much over the 3s/4 between the samples
///   as over the s/4 to the nearer one (15 times at a turn); one that jumps
///   between them has barely changed before.
/// Near such a kink the differences at the steps that do not reach it are
/// the float rounding of the positions in the fractals' finest octaves (a
/// few float steps of a position times its frequency), not the gradient.
/// Points whose heights are not finite have no differences and are left out.
struct DifferenceCheck {
    std::size_t points = 0;
    std::size_t agreeing = 0;
    std::size_t atKinks = 0;
    /// Of those, the ones where only the gradient's jump shows the kink.
    std::size_t atGradientJumps = 0;
    /// The points that disagree with no kink nearby, a line each (the first 10).
    std::vector<std::string> unexplained;
    std::size_t unexplainedCount = 0;
    std::string firstAtKink;

    double agreeingFraction() const { return points == 0 ? 1.0 : static_cast<double>(agreeing) / points; }
};

constexpr int kStepLevels = 6;

DifferenceCheck checkAgainstDifferences(const Evaluator& evaluator, const Grid& grid,
                                        const orv::cpu::Parameters& parameters = {})
{
    const std::size_t count = grid.columns * grid.rows;
    std::vector<float> heights(count), gradients(2 * count);
    evaluator.heightGradientGrid(grid, parameters, heights.data(), gradients.data(), 0);

    double range = 0.0;
    {
        float lowest = INFINITY, highest = -INFINITY;
        for (std::size_t k = 0; k < 2 * count; ++k) {
            if (std::isfinite(gradients[k]) && std::isfinite(heights[k / 2])) {
                lowest = std::min(lowest, gradients[k]);
                highest = std::max(highest, gradients[k]);
            }
        }
        range = highest >= lowest ? double(highest) - lowest : 0.0;
    }
    const double tolerance = range > 0.0 ? 0.01 * range : 1e-6;
    const float step = grid.spacingX / 16.0f;

    // Each point's four neighbours at each step, and their heights.
    std::vector<Position> around(4 * kStepLevels * count);
    for (std::size_t p = 0; p < count; ++p) {
        const float x = grid.originX + static_cast<float>(p % grid.columns) * grid.spacingX;
        const float y = grid.originY + static_cast<float>(p / grid.columns) * grid.spacingY;
        for (int level = 0; level < kStepLevels; ++level) {
            const float h = std::ldexp(step, -2 * level);
            Position* at = &around[4 * (kStepLevels * p + level)];
            at[0] = {x + h, y};
            at[1] = {x - h, y};
            at[2] = {x, y + h};
            at[3] = {x, y - h};
        }
    }
    std::vector<float> aroundHeights(around.size());
    evaluator.evaluate(around.data(), around.size(), parameters, {{0, aroundHeights.data()}}, 0);

    DifferenceCheck check;
    for (std::size_t p = 0; p < count; ++p) {
        const float x = grid.originX + static_cast<float>(p % grid.columns) * grid.spacingX;
        const float y = grid.originY + static_cast<float>(p / grid.columns) * grid.spacingY;
        const double h = heights[p];
        bool finite = std::isfinite(h);
        for (int k = 0; k < 4 * kStepLevels; ++k)
            finite = finite && std::isfinite(aroundHeights[4 * kStepLevels * p + k]);
        // Where one float step of the height is more than the tolerance's
        // change over the step, differences cannot see the gradient (a height
        // offset by 1e37, say): such points are not compared.
        const float heightMagnitude = std::fabs(float(h));
        const double heightSpacing = double(std::nextafter(heightMagnitude, INFINITY)) - heightMagnitude;
        if (!finite || heightSpacing > tolerance * step)
            continue;
        ++check.points;
        bool agrees = true;
        bool kink = true;
        std::string why;
        // The gradients at the neighbours, for the points that disagree.
        std::vector<float> aroundGradients;
        double central[2] = {0.0, 0.0};
        for (int axis = 0; axis < 2; ++axis) {
            const double centre = axis == 0 ? x : y;
            const double exact = gradients[2 * p + axis];
            // The differences at a level, over the steps as floats give them.
            const auto differences = [&](int level, double& forward, double& backward) {
                const std::size_t at = 4 * (kStepLevels * p + level) + 2 * axis;
                const Position& ahead = around[at];
                const Position& behind = around[at + 1];
                const double aheadStep = (axis == 0 ? ahead.x : ahead.y) - centre;
                const double behindStep = centre - (axis == 0 ? behind.x : behind.y);
                forward = (aroundHeights[at] - h) / aheadStep;
                backward = (h - aroundHeights[at + 1]) / behindStep;
                return (double(aroundHeights[at]) - aroundHeights[at + 1]) / (aheadStep + behindStep);
            };
            double forward = 0.0, backward = 0.0;
            central[axis] = differences(0, forward, backward);
            const float magnitude = std::fabs(float(centre));
            const double spacing = std::max(4.0 * (double(std::nextafter(magnitude, INFINITY)) - magnitude),
                                            heightSpacing / tolerance);
            int shortest = 0;
            bool converges = std::fabs(exact - central[axis]) <= tolerance;
            for (int level = 1; level < kStepLevels && !converges && std::ldexp(step, -2 * level) >= spacing;
                 ++level) {
                converges = std::fabs(exact - differences(level, forward, backward)) <= tolerance;
                shortest = level;
            }
            if (converges)
                continue;
            agrees = false;
            const char* axisName = axis == 0 ? "x" : "y";
            if (!(std::fabs(forward - backward) <= tolerance)) {
                why += std::string(why.empty() ? "" : "; ") + "along " + axisName + " the forward and backward " +
                       "differences at the shortest step disagree";
                continue;
            }
            // The exact gradient at the samples on each side of the point
            // (0 ahead, 1 behind), computed for the points that get here.
            if (aroundGradients.empty()) {
                aroundGradients.resize(2 * 4 * kStepLevels);
                evaluator.heightGradients(&around[4 * kStepLevels * p], 4 * kStepLevels, parameters, nullptr,
                                          aroundGradients.data());
            }
            const auto sampled = [&](int side, int level) {
                const std::size_t at = 4 * level + 2 * axis + side;
                return double(aroundGradients[2 * at + axis]);
            };
            bool jumps = false;
            for (int side = 0; side < 2 && !jumps; ++side) {
                jumps = std::fabs(sampled(side, shortest) - exact) > tolerance;
                for (int level = shortest; level > 0 && !jumps; --level) {
                    const double outer = std::fabs(sampled(side, level - 1) - sampled(side, level));
                    const double inner = std::fabs(sampled(side, level) - exact);
                    jumps = outer > tolerance && outer > 64.0 * inner;
                }
            }
            if (jumps) {
                why += std::string(why.empty() ? "" : "; ") + "along " + axisName + " the gradient jumps";
                continue;
            }
            kink = false;
            std::ostringstream text;
            text << "along " << axisName << " no kink: forward " << forward << ", backward " << backward
                 << " at the shortest step " << std::ldexp(step, -2 * shortest);
            why += (why.empty() ? "" : "; ") + text.str();
        }
        if (agrees) {
            ++check.agreeing;
            continue;
        }
        std::ostringstream text;
        // The position to the last digit, to evaluate it again.
        text << "point " << p << " (" << std::setprecision(9) << x << ", " << y << std::setprecision(6)
             << "): gradient (" << gradients[2 * p] << ", "
             << gradients[2 * p + 1] << "), differences (" << central[0] << ", " << central[1] << ") at step "
             << step << ", tolerance " << tolerance << ": " << why;
        if (kink) {
            ++check.atKinks;
            if (why.find("differences at the shortest step disagree") == std::string::npos)
                ++check.atGradientJumps;
            if (check.firstAtKink.empty())
                check.firstAtKink = text.str();
        } else if (++check.unexplainedCount <= 10) {
            check.unexplained.push_back(text.str());
        }
    }
    return check;
}

// Asserts that at least 99 % of the points agree and that every other is
// next to a kink, naming those that are not.
void expectAgreement(const std::string& name, const Evaluator& evaluator,
                     const orv::cpu::Parameters& parameters = {})
{
    const DifferenceCheck check = checkAgainstDifferences(evaluator, checkGrid(), parameters);
    EXPECT_GE(check.agreeingFraction(), 0.99)
        << name << ": " << check.agreeing << " of " << check.points << " points agree, " << check.atKinks
        << " of the others next to a kink; first at a kink: " << check.firstAtKink;
    std::string unexplained;
    for (const std::string& line : check.unexplained)
        unexplained += "\n  " + line;
    EXPECT_EQ(check.unexplainedCount, 0u)
        << name << ": " << check.unexplainedCount << " points disagree with no kink nearby:" << unexplained;
    if (check.agreeing < check.points)
        std::cout << name << ": " << check.points - check.agreeing << " of " << check.points
                  << " points disagree, " << check.atKinks << " of them next to a kink (" << check.atGradientJumps
                  << " where the gradient jumps); the first: " << check.firstAtKink << "\n";
}

// Where the gradient holds an input constant that varies, it is not the
// height's; where a fractal's octaves reach frequencies beyond float's range,
// their analytic derivative is not what differences of float heights see.
// Such documents are named, not compared.
void expectAgreement(const std::string& name, const std::string& text)
{
    const GradientEvaluator compiled = createGradientEvaluator(text);
    ASSERT_TRUE(compiled.evaluator) << name << ": " << compiled.error;
    if (!compiled.evaluator->getHeldGradientInputs().empty()) {
        std::cout << name << " is not compared: its gradient holds "
                  << compiled.evaluator->getHeldGradientInputs().front() << " constant\n";
        return;
    }
    orv::DiagnosticList parity;
    compiled.terrain->checkParity(parity);
    for (const orv::Diagnostic& warning : parity.get()) {
        if (warning.text.find("frequency overflows") != std::string::npos) {
            std::cout << name << " is not compared: " << warning.text;
            return;
        }
    }
    expectAgreement(name, *compiled.evaluator);
}

TEST(Gradients, CorpusAgreesWithCentralDifferences)
{
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus())
        expectAgreement(document.name, orvtest::readText(document.documentPath));
}

// Of each seed's first documents, those that the CPU evaluates.
TEST(Gradients, GeneratedDocumentsAgreeWithCentralDifferences)
{
    int compared = 0;
    for (const std::uint32_t seed : {24u, 25u, 26u}) {
        orvtest::DocumentGenerator generator(seed);
        for (int index = 0; index < 150; ++index) {
            const std::string text = generator.generate();
            orv::DiagnosticList diagnostics;
            const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text, {}, diagnostics);
            if (!terrain || !terrain->createEvaluator(diagnostics))
                continue;
            expectAgreement("seed " + std::to_string(seed) + " #" + std::to_string(index), text);
            ++compared;
        }
    }
    EXPECT_GE(compared, 150);
}

// A document whose height sums every component of every output of one module
// of the built-in, with weights 1, 1/2, 1/4 ..., each of whose inputs in
// `varying` is a linear function of the position (a different one each), the
// others at their defaults.
std::string builtinDocument(const orv::BuiltinDefinition& builtin, const std::vector<bool>& varying)
{
    std::ostringstream modules;
    modules << R"({"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}})";
    int line = 0;
    // A linear function of the position: a x + b y + c.
    const auto linear = [&](int index) {
        const std::string name = "l" + std::to_string(index);
        const float a = 1.0f + 0.25f * static_cast<float>(index % 3);
        const float b = 0.5f - 0.375f * static_cast<float>(index % 2);
        const float c = 0.125f * static_cast<float>(index);
        modules << R"(, {"name": ")" << name << R"(x", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": )" << a
                << "}}";
        modules << R"(, {"name": ")" << name << R"(y", "type": "mul1", "inputs": {"lhs": "d.y", "rhs": )" << b
                << "}}";
        modules << R"(, {"name": ")" << name << R"(s", "type": "add1", "inputs": {"lhs": ")" << name
                << R"(x.result", "rhs": ")" << name << R"(y.result"}})";
        modules << R"(, {"name": ")" << name << R"(", "type": "add1", "inputs": {"lhs": ")" << name
                << R"(s.result", "rhs": )" << c << "}}";
        return name + ".result";
    };
    std::ostringstream inputs;
    for (std::size_t k = 0; k < builtin.inputs.size(); ++k) {
        if (!varying[k])
            continue;
        const unsigned width = builtin.inputs[k].width;
        std::string source;
        if (width == 1) {
            source = linear(line++);
            inputs << (inputs.tellp() > 0 ? ", " : "") << '"' << builtin.inputs[k].name << R"(": ")" << source << '"';
            continue;
        } else {
            const std::string mux = "v" + std::to_string(k);
            std::vector<std::string> components;
            for (unsigned c = 0; c < width; ++c)
                components.push_back(linear(line++));
            modules << R"(, {"name": ")" << mux << R"(", "type": "mux)" << width << R"(", "inputs": {)";
            const char* names[] = {"x", "y", "z", "w"};
            for (unsigned c = 0; c < width; ++c)
                modules << (c ? ", " : "") << '"' << names[c] << R"(": ")" << components[c] << '"';
            modules << "}}";
            source = mux + ".m";
        }
        inputs << (inputs.tellp() > 0 ? ", " : "") << '"' << builtin.inputs[k].name << R"(": ")" << source << '"';
    }
    modules << R"(, {"name": "m", "type": ")" << builtin.name << R"(", "inputs": {)" << inputs.str() << "}}";
    // The weighted sum of the outputs' components.
    std::string sum;
    float weight = 1.0f;
    int term = 0;
    for (const orv::BuiltinOutput& output : builtin.outputs) {
        std::vector<std::string> components;
        if (output.width == 1) {
            components.push_back(std::string("m.") + output.name);
        } else {
            const std::string demux = "o" + std::to_string(term);
            modules << R"(, {"name": ")" << demux << R"(", "type": "demux)" << output.width
                    << R"(", "inputs": {"m": "m.)" << output.name << R"("}})";
            const char* names[] = {"x", "y", "z", "w"};
            for (unsigned c = 0; c < output.width; ++c)
                components.push_back(demux + "." + names[c]);
        }
        for (const std::string& component : components) {
            const std::string weighted = "w" + std::to_string(term++);
            modules << R"(, {"name": ")" << weighted << R"(", "type": "mul1", "inputs": {"lhs": ")" << component
                    << R"(", "rhs": )" << weight << "}}";
            weight *= 0.5f;
            if (sum.empty()) {
                sum = weighted + ".result";
                continue;
            }
            const std::string added = "s" + std::to_string(term);
            modules << R"(, {"name": ")" << added << R"(", "type": "add1", "inputs": {"lhs": ")" << sum
                    << R"(", "rhs": ")" << weighted << R"(.result"}})";
            sum = added + ".result";
        }
    }
    return R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")" +
           sum + R"("}], "modules": [)" + modules.str() + "]}]}";
}

// The inputs whose derivatives the rules carry: a noise's seed, a fractal's
// loop arguments and the shaping functions' parameters count as constants.
bool carriesDerivative(orv::BuiltinType type, std::size_t input)
{
    using B = orv::BuiltinType;
    switch (type) {
    case B::Noise2:
    case B::Fbm2:
    case B::RidgedMultifractal:
    case B::HybridMultifractal:
    case B::Noise3:
    case B::Billow2:
    case B::Turbulence2:
    case B::ErodedFbm2:
    case B::Terrace:
    case B::Bias:
    case B::Gain:
        return input == 0;
    case B::Cellular2:
        return input != 1;
    case B::Warp2:
        return input == 0 || input == 2;
    default:
        return true;
    }
}

TEST(Gradients, EveryBuiltinAgreesWithCentralDifferences)
{
    for (const orv::BuiltinDefinition& builtin : orv::getBuiltinDefinitions()) {
        if (builtin.inputs.size() == 0)
            continue;
        // The first input alone, then every input whose derivative is carried.
        std::vector<bool> first(builtin.inputs.size(), false);
        first[0] = true;
        expectAgreement(std::string(builtin.name) + " of the position", builtinDocument(builtin, first));
        std::vector<bool> every(builtin.inputs.size(), false);
        for (std::size_t k = 0; k < every.size(); ++k)
            every[k] = carriesDerivative(builtin.identity, k);
        if (every != first)
            expectAgreement(std::string(builtin.name) + " of the position in every input",
                            builtinDocument(builtin, every));
    }
}

TEST(Gradients, HeightsAreThePlainEvaluatorsBitForBit)
{
    const Grid grid = checkGrid();
    orv::cpu::RegionGrid region;
    region.originX = region.originY = -1.5;
    region.extentX = 3.0;
    region.extentY = 2.0;
    region.columns = 97;
    region.rows = 61;
    region.rowOrder = orv::cpu::RowOrder::TopDown;
    region.window = {5, 3, 80, 50};
    for (const orvtest::GoldenDocument& document : orvtest::goldenCorpus()) {
        const GradientEvaluator compiled = createGradientEvaluator(orvtest::readText(document.documentPath));
        ASSERT_TRUE(compiled.evaluator) << document.name << ": " << compiled.error;
        const Evaluator& evaluator = *compiled.evaluator;
        const std::size_t count = grid.columns * grid.rows;
        std::vector<float> plain(count), heights(count), gradients(2 * count);
        evaluator.heightGrid(grid, plain.data(), 0);
        evaluator.heightGradientGrid(grid, heights.data(), gradients.data(), 0);
        EXPECT_EQ(orvtest::describeDifference(plain, heights), "") << document.name << " on a grid";

        const std::size_t regionCount = 80 * 50;
        std::vector<float> regionPlain(regionCount), regionHeights(regionCount), regionGradients(2 * regionCount);
        evaluator.heightGrid(region, regionPlain.data(), 3);
        evaluator.heightGradientGrid(region, regionHeights.data(), regionGradients.data(), 3);
        EXPECT_EQ(orvtest::describeDifference(regionPlain, regionHeights), "") << document.name << " on a region";

        // Points one at a time and in one call give the grid's gradients.
        std::vector<Position> points;
        for (std::size_t p = 0; p < count; p += 997)
            points.push_back({grid.originX + static_cast<float>(p % 256) * grid.spacingX,
                              grid.originY + static_cast<float>(p / 256) * grid.spacingY});
        std::vector<float> pointGradients(2 * points.size());
        evaluator.heightGradients(points.data(), points.size(), nullptr, pointGradients.data());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const std::size_t p = k * 997;
            float single[2];
            const float height = evaluator.heightGradient(points[k].x, points[k].y, single);
            EXPECT_EQ(bitsOf(height), bitsOf(plain[p])) << document.name << " at point " << p;
            for (int axis = 0; axis < 2; ++axis) {
                EXPECT_EQ(bitsOf(single[axis]), bitsOf(gradients[2 * p + axis])) << document.name << " at " << p;
                EXPECT_EQ(bitsOf(pointGradients[2 * k + axis]), bitsOf(gradients[2 * p + axis]))
                    << document.name << " at " << p;
            }
        }
    }
}

std::unique_ptr<Evaluator> fullGradientEvaluatorOf(const orv::Terrain& terrain)
{
    orv::DiagnosticList diagnostics;
    std::unique_ptr<Evaluator> evaluator = terrain.createFullGradientEvaluator(diagnostics);
    EXPECT_TRUE(evaluator) << (diagnostics.get().empty() ? "" : diagnostics.get().front().text);
    return evaluator;
}

// The calls of the parameters' evaluator and the document each stands for:
// the values written in as constants.
struct ParameterCase {
    std::string name;
    std::string document;
    orv::cpu::Parameters parameters;
    std::string replaced;
};

std::vector<ParameterCase> parameterCases()
{
    using orv::cpu::Parameters;
    return {
        {"signature, gain and offset", orvtest::signatureDocument(), Parameters().set(0, {0.25f}).set(1, {0.5f, -1.5f}),
         orvtest::signatureDocument("0.25", "[0.5, -1.5]")},
        {"signature, offset", orvtest::signatureDocument(), Parameters().set(1, {-3.0f, 2.0f}),
         orvtest::signatureDocument("", "[-3, 2]")},
        {"signature, the default given", orvtest::signatureDocument(), Parameters().set(0, {0.0f}),
         orvtest::signatureDocument("0")},
        {"shaped, every input", orvtest::parameterDocument(),
         Parameters().set(0, {3.0f}).set(1, {6.0f}).set(2, {5.0f}).set(3, {0.75f, -0.5f}),
         orvtest::parameterDocument({"3", "6", "5", "[0.75, -0.5]"})},
        {"shaped, octaves and steps", orvtest::parameterDocument(), Parameters().set(1, {4.0f}).set(2, {3.0f}),
         orvtest::parameterDocument({"", "4", "3"})},
    };
}

// With parameters, the heights are those of evaluate() with them and the
// gradients those of the document with their values written in, bit for
// bit, on grids, regions and points, on several threads; without any, the
// calls of the plain gradient evaluator.
TEST(ParameterGradients, AreThoseOfTheReplacedDocumentsBitForBit)
{
    const Grid grid = checkGrid();
    const std::size_t count = grid.columns * grid.rows;
    orv::cpu::RegionGrid region;
    region.originX = -1.5;
    region.originY = 0.25;
    region.extentX = region.extentY = 3.0;
    region.columns = region.rows = 70;
    region.window = {3, 5, 61, 40};
    const std::size_t regionCount = 61 * 40;
    for (const ParameterCase& test : parameterCases()) {
        SCOPED_TRACE(test.name);
        orv::DiagnosticList diagnostics;
        const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(test.document, {}, diagnostics);
        ASSERT_TRUE(terrain);
        const std::unique_ptr<Evaluator> evaluator = fullGradientEvaluatorOf(*terrain);
        ASSERT_TRUE(evaluator);
        ASSERT_TRUE(evaluator->hasGradients());
        EXPECT_TRUE(evaluator->getHeldGradientInputs().empty());
        const GradientEvaluator replaced = createGradientEvaluator(test.replaced);
        ASSERT_TRUE(replaced.evaluator) << replaced.error;

        std::vector<float> heights(count), gradients(2 * count), expectedHeights(count), expectedGradients(2 * count);
        std::vector<float> evaluated(count);
        evaluator->heightGradientGrid(grid, test.parameters, heights.data(), gradients.data(), 3);
        evaluator->evaluateGrid(grid, test.parameters, {{0, evaluated.data()}}, 2);
        replaced.evaluator->heightGradientGrid(grid, expectedHeights.data(), expectedGradients.data(), 0);
        EXPECT_EQ(orvtest::describeDifference(evaluated, heights), "") << "heights on a grid";
        EXPECT_EQ(orvtest::describeDifference(expectedHeights, heights), "") << "replaced heights on a grid";
        EXPECT_EQ(orvtest::describeDifference(expectedGradients, gradients), "") << "gradients on a grid";

        std::vector<float> regionGradients(2 * regionCount), expectedRegion(2 * regionCount);
        evaluator->heightGradientGrid(region, test.parameters, nullptr, regionGradients.data(), 1);
        replaced.evaluator->heightGradientGrid(region, nullptr, expectedRegion.data(), 1);
        EXPECT_EQ(orvtest::describeDifference(expectedRegion, regionGradients), "") << "gradients on a region";

        std::vector<Position> points;
        for (std::size_t p = 0; p < count; p += 499)
            points.push_back({grid.originX + static_cast<float>(p % 256) * grid.spacingX,
                              grid.originY + static_cast<float>(p / 256) * grid.spacingY});
        std::vector<float> pointHeights(points.size()), pointGradients(2 * points.size());
        evaluator->heightGradients(points.data(), points.size(), test.parameters, pointHeights.data(),
                                   pointGradients.data(), 2);
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(bitsOf(pointHeights[k]), bitsOf(heights[k * 499])) << "point " << k * 499;
            EXPECT_EQ(bitsOf(pointGradients[2 * k]), bitsOf(gradients[2 * k * 499])) << "point " << k * 499;
            EXPECT_EQ(bitsOf(pointGradients[2 * k + 1]), bitsOf(gradients[2 * k * 499 + 1])) << "point " << k * 499;
        }

        // No parameters: the plain gradient evaluator's calls.
        const std::unique_ptr<Evaluator> plain = terrain->createGradientEvaluator(diagnostics);
        ASSERT_TRUE(plain);
        plain->heightGradientGrid(grid, expectedHeights.data(), expectedGradients.data(), 0);
        evaluator->heightGradientGrid(grid, {}, heights.data(), gradients.data(), 0);
        EXPECT_EQ(orvtest::describeDifference(expectedHeights, heights), "") << "default heights";
        EXPECT_EQ(orvtest::describeDifference(expectedGradients, gradients), "") << "default gradients";
    }
}

TEST(ParameterGradients, AgreeWithCentralDifferences)
{
    for (const ParameterCase& test : parameterCases()) {
        orv::DiagnosticList diagnostics;
        const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(test.document, {}, diagnostics);
        ASSERT_TRUE(terrain);
        const std::unique_ptr<Evaluator> evaluator = fullGradientEvaluatorOf(*terrain);
        ASSERT_TRUE(evaluator);
        expectAgreement(test.name, *evaluator, test.parameters);
    }
}

TEST(ParameterGradients, BadCallsThrowBeforeWriting)
{
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(orvtest::signatureDocument(), {}, diagnostics);
    ASSERT_TRUE(terrain);
    const std::unique_ptr<Evaluator> evaluator = fullGradientEvaluatorOf(*terrain);
    const std::unique_ptr<Evaluator> plain = terrain->createGradientEvaluator(diagnostics);
    const std::unique_ptr<Evaluator> full = terrain->createFullEvaluator(diagnostics);
    ASSERT_TRUE(evaluator && plain && full);
    using orv::cpu::Parameters;
    struct Case {
        const Evaluator* evaluator;
        Parameters parameters;
    };
    const std::vector<Case> cases{
        {evaluator.get(), Parameters().set(2, {1.0f})},
        {evaluator.get(), Parameters().set(1, {1.0f})},
        {evaluator.get(), Parameters().set(0, {})},
        {plain.get(), Parameters().set(0, {1.0f})},
    };
    const Position position{0.5f, 0.5f};
    Grid grid = checkGrid();
    grid.columns = grid.rows = 3;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        std::vector<float> out(18, 7.0f);
        EXPECT_THROW(cases[index].evaluator->heightGradients(&position, 1, cases[index].parameters, out.data(),
                                                             out.data() + 1),
                     std::invalid_argument);
        EXPECT_THROW(cases[index].evaluator->heightGradientGrid(grid, cases[index].parameters, nullptr, out.data()),
                     std::invalid_argument);
        EXPECT_EQ(out, std::vector<float>(18, 7.0f));
    }
    // The parameters' evaluator without gradients has no gradient calls.
    float gradient[2];
    EXPECT_FALSE(full->hasGradients());
    EXPECT_THROW(full->heightGradients(&position, 1, Parameters().set(0, {1.0f}), nullptr, gradient),
                 std::logic_error);
}

TEST(Gradients, PlainEvaluatorRefusesGradientCalls)
{
    const std::string text = orvtest::readText(orvtest::goldenCorpus().front().documentPath);
    orv::DiagnosticList diagnostics;
    const std::unique_ptr<orv::Terrain> terrain = orv::Terrain::read(text, {}, diagnostics);
    ASSERT_TRUE(terrain);
    const std::unique_ptr<Evaluator> plain = terrain->createEvaluator(diagnostics);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->hasGradients());
    float gradient[2];
    EXPECT_THROW(plain->heightGradient(0.5f, 0.5f, gradient), std::logic_error);
    EXPECT_TRUE(terrain->createGradientEvaluator(diagnostics)->hasGradients());
}

// The gradient of a document's height at a point.
struct PointGradient {
    float height;
    float dx;
    float dy;
};

PointGradient gradientAt(const std::string& modules, const std::string& source, float x, float y)
{
    const std::string text =
        R"({"moduleTypes": [{"name": "t", "inputs": [{"name": "pos", "type": "2f"}],
        "outputs": [{"name": "height", "source": ")" +
        source + R"("}], "modules": [{"name": "d", "type": "demux2", "inputs": {"m": "inputs.pos"}})" + modules +
        "]}]}";
    const GradientEvaluator compiled = createGradientEvaluator(text);
    EXPECT_TRUE(compiled.evaluator) << compiled.error;
    if (!compiled.evaluator)
        return {0, 0, 0};
    float gradient[2];
    const float height = compiled.evaluator->heightGradient(x, y, gradient);
    return {height, gradient[0], gradient[1]};
}

TEST(GradientRules, SimpleRulesGiveTheirTextbookValues)
{
    // d/dx of x * x is 2x, and nothing by y.
    const PointGradient square =
        gradientAt(R"(, {"name": "s", "type": "mul1", "inputs": {"lhs": "d.x", "rhs": "d.x"}})", "s.result", 1.5f,
                   -2.0f);
    EXPECT_FLOAT_EQ(square.dx, 3.0f);
    EXPECT_EQ(square.dy, 0.0f);
    // length2(pos): pos / |pos|; 0 at the origin, where the root's guard takes over.
    const std::string length = R"(, {"name": "l", "type": "length2", "inputs": {"v": "inputs.pos"}})";
    const PointGradient away = gradientAt(length, "l.result", 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(away.dx, 0.6f);
    EXPECT_FLOAT_EQ(away.dy, 0.8f);
    const PointGradient origin = gradientAt(length, "l.result", 0.0f, 0.0f);
    EXPECT_EQ(origin.dx, 0.0f);
    EXPECT_EQ(origin.dy, 0.0f);
    // abs at 0 takes the positive branch; min returns a where a < b.
    const PointGradient absolute =
        gradientAt(R"(, {"name": "a", "type": "abs", "inputs": {"source": "d.x"}})", "a.result", 0.0f, 0.0f);
    EXPECT_EQ(absolute.dx, 1.0f);
    const PointGradient minimum = gradientAt(
        R"(, {"name": "n", "type": "min", "inputs": {"a": "d.x", "b": "d.y"}})", "n.result", 1.0f, 2.0f);
    EXPECT_EQ(minimum.dx, 1.0f);
    EXPECT_EQ(minimum.dy, 0.0f);
    // A constant height has no gradient at all.
    const PointGradient flat = gradientAt(R"(, {"name": "f", "type": "floor", "inputs": {"source": "d.x"}})",
                                          "f.result", 1.25f, 0.0f);
    EXPECT_EQ(flat.dx, 0.0f);
    EXPECT_EQ(flat.dy, 0.0f);
}

TEST(GradientRules, NoiseGradientsMatchTheirDifferences)
{
    // At points of one lattice cell and across many, in double-sided
    // differences of the noise functions themselves.
    const float h = 1.0f / 4096.0f;
    for (int k = 0; k < 200; ++k) {
        // Off the lattice's planes, where the 3D noise's corner choice ties.
        const float x = -2.9871f + 0.0371f * static_cast<float>(k);
        const float y = 1.0f + 0.0213f * static_cast<float>(k);
        float d2[2];
        orv::cpu::snoiseGradient(x, y, 3.0f, d2);
        const double fx = (orv::cpu::snoise(x + h, y, 3.0f) - orv::cpu::snoise(x - h, y, 3.0f)) / (2.0 * h);
        const double fy = (orv::cpu::snoise(x, y + h, 3.0f) - orv::cpu::snoise(x, y - h, 3.0f)) / (2.0 * h);
        EXPECT_NEAR(d2[0], fx, 0.02) << "snoise at " << x << ", " << y;
        EXPECT_NEAR(d2[1], fy, 0.02) << "snoise at " << x << ", " << y;

        const float z = 0.5f * x - y;
        float d3[3];
        orv::cpu::snoise3dGradient(x, y, z, 1.0f, d3);
        const double gz = (orv::cpu::snoise3d(x, y, z + h, 1.0f) - orv::cpu::snoise3d(x, y, z - h, 1.0f)) / (2.0 * h);
        const double gx = (orv::cpu::snoise3d(x + h, y, z, 1.0f) - orv::cpu::snoise3d(x - h, y, z, 1.0f)) / (2.0 * h);
        EXPECT_NEAR(d3[0], gx, 0.02) << "snoise3d at " << x << ", " << y << ", " << z;
        EXPECT_NEAR(d3[2], gz, 0.02) << "snoise3d at " << x << ", " << y << ", " << z;

        const orv::cpu::CellularGradients c = orv::cpu::cellular2dGradient(x, y, 0.8f, 2.0f);
        const double cx =
            (orv::cpu::cellular2d(x + h, y, 0.8f, 2.0f).f1 - orv::cpu::cellular2d(x - h, y, 0.8f, 2.0f).f1) / (2.0 * h);
        const double cj =
            (orv::cpu::cellular2d(x, y, 0.8f + h, 2.0f).f2 - orv::cpu::cellular2d(x, y, 0.8f - h, 2.0f).f2) / (2.0 * h);
        EXPECT_NEAR(c.f1Derivative[0], cx, 0.02) << "cellular f1 at " << x << ", " << y;
        EXPECT_NEAR(c.f2Derivative[2], cj, 0.02) << "cellular f2 by its jitter at " << x << ", " << y;
        // The value beside the gradient is the noise's own.
        EXPECT_EQ(bitsOf(orv::cpu::snoiseGradient(x, y, 3.0f, d2)), bitsOf(orv::cpu::snoise(x, y, 3.0f)));
        EXPECT_EQ(bitsOf(c.f1), bitsOf(orv::cpu::cellular2d(x, y, 0.8f, 2.0f).f1));
    }
}

// Every gradient operation and derivative selection over a block of points,
// by each block runner, against the operation on single values (what the
// folding of constants computes), bit for bit: with the loops' arguments
// uniform (the vectorised loops) and varying (point by point).
TEST(GradientOperations, BlockRunnersAndFoldingAgreeBitForBit)
{
    using orv::cpu::OpCode;
    const OpCode codes[] = {OpCode::NoiseGradient,      OpCode::Noise3Gradient,
                            OpCode::CellularF1Gradient, OpCode::CellularF2Gradient,
                            OpCode::FbmGradient,        OpCode::BillowGradient,
                            OpCode::TurbulenceGradient, OpCode::RidgedMultifractalGradient,
                            OpCode::HybridMultifractalGradient, OpCode::MinDerivative,
                            OpCode::MaxDerivative,      OpCode::AbsDerivative,
                            OpCode::SmoothstepSlope,    OpCode::TerraceSlope,
                            OpCode::BiasSlope,          OpCode::GainSlope,
                            OpCode::ErodedGradient};
    // Arguments: the position, then values near those the built-ins take.
    const float defaults[] = {0.0f, 0.0f, 5.0f, 2.0f, 0.5f, 0.8f, 2.0f, 3.0f};
    for (const OpCode code : codes) {
        for (const bool uniformLoops : {true, false}) {
            const unsigned arity = orv::cpu::getArity(code);
            const unsigned results = orv::cpu::getResultCount(code);
            orv::cpu::ProgramBuilder builder(3);
            std::vector<orv::cpu::Operand> arguments{builder.getPositionX(), builder.getPositionY()};
            for (unsigned a = 2; a < arity; ++a)
                arguments.push_back(!uniformLoops && a == 2 ? builder.getInput(2) : builder.addConstant(defaults[a]));
            std::array<orv::cpu::Operand, orv::cpu::kMaxResults> outs{};
            switch (arity) {
            case 2:
                outs = builder.addOperations(code, {arguments[0], arguments[1]});
                break;
            case 3:
                outs = builder.addOperations(code, {arguments[0], arguments[1], arguments[2]});
                break;
            case 4:
                outs = builder.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3]});
                break;
            case 6:
                outs = builder.addOperations(
                    code, {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]});
                break;
            case 7:
                outs = builder.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3],
                                                    arguments[4], arguments[5], arguments[6]});
                break;
            default:
                outs = builder.addOperations(code, {arguments[0], arguments[1], arguments[2], arguments[3],
                                                    arguments[4], arguments[5], arguments[6], arguments[7]});
                break;
            }
            const orv::cpu::Program program =
                builder.finish(std::vector<orv::cpu::Operand>(outs.begin(), outs.begin() + results));
            constexpr std::size_t n = orv::cpu::kBlockSize;
            for (const orv::cpu::BlockRunnerVariant& variant : orv::cpu::getBlockRunners()) {
                std::vector<float> scratch(program.getSlotCount() * n);
                std::vector<float> points(3 * n);
                for (std::size_t j = 0; j < n; ++j) {
                    points[j] = -2.0f + 0.0137f * static_cast<float>(j);
                    points[n + j] = 0.7f - 0.0093f * static_cast<float>(j);
                    points[2 * n + j] = 3.0f + 0.01f * static_cast<float>(j);
                    for (int input = 0; input < 3; ++input)
                        scratch[program.getInputSlots()[input] * n + j] = points[input * n + j];
                }
                variant.runner(program, scratch.data(), n, n);
                for (std::size_t j = 0; j < n; ++j) {
                    float values[orv::cpu::kMaxArguments];
                    for (unsigned a = 0; a < arity; ++a) {
                        const orv::cpu::Operand& operand = arguments[a];
                        values[a] = operand.isConstant ? program.getConstants()[operand.index]
                                                       : points[operand.index * n + j];
                    }
                    float expected[orv::cpu::kMaxResults];
                    orv::cpu::evaluateOperation(code, values, expected);
                    for (unsigned r = 0; r < results; ++r) {
                        const orv::cpu::Operand result = program.getResults()[r];
                        const float computed = result.isConstant ? program.getConstants()[result.index]
                                                                 : scratch[result.index * n + j];
                        ASSERT_EQ(bitsOf(computed), bitsOf(expected[r]))
                            << variant.instructionSet << ", operation " << static_cast<int>(code) << ", result " << r
                            << ", point " << j << (uniformLoops ? "" : ", loop arguments varying");
                    }
                }
            }
        }
    }
}

} // namespace
