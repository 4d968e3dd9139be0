// The evaluator's regions: where the samples of centers and corners lie, that
// neighbouring regions sampled at their corners share their edges bit for
// bit, and that a window of a grid computes that part of the whole grid.

#include "cputestdocuments.h"

#include "cpu/evaluator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orv;

// The buffer is sized by the window, not by the whole grid, so a result is indexed as row * window
// columns + column.
std::vector<float> evaluate(const cpu::Evaluator& evaluator, const cpu::RegionGrid& grid, unsigned threads = 0)
{
    std::vector<float> heights(grid.getWindowColumns() * grid.getWindowRows());
    evaluator.heightGrid(grid, heights.data(), threads);
    return heights;
}

// Compares representations instead of values: 0.0f and -0.0f differ here though == calls them
// equal, and a NaN matches a NaN of the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The window and the row order keep the defaults of RegionGrid; a test that needs others sets them
// on the returned grid.
cpu::RegionGrid makeRegion(double originX, double originY, double extentX, double extentY, std::size_t columns,
                           std::size_t rows, cpu::Sampling sampling)
{
    cpu::RegionGrid grid;
    grid.originX = originX;
    grid.originY = originY;
    grid.extentX = extentX;
    grid.extentY = extentY;
    grid.columns = columns;
    grid.rows = rows;
    grid.sampling = sampling;
    return grid;
}

// Far from 0, where a position computed any other way than once from double
// would show.
TEST(RegionGrid, EverySampleLiesWhereItsSamplingSays)
{
    struct Case {
        const char* name;
        cpu::RegionGrid grid;
    };
    // The window starts at column 5 and row 3. Its row count is given as 0, so the loop below
    // takes its bounds from getWindowColumns() and getWindowRows() and not from these numbers.
    cpu::RegionGrid window = makeRegion(1234.567, -765.4321, 3.3, 2.1, 37, 23, cpu::Sampling::Corners);
    window.window = {5, 3, 11, 0};
    window.rowOrder = cpu::RowOrder::TopDown;
    // The order matters: the checks after the loop take the corners case as cases[1].
    const Case cases[] = {
        {"centers", makeRegion(1234.567, -765.4321, 3.3, 2.1, 37, 23, cpu::Sampling::Centers)},
        {"corners", makeRegion(1234.567, -765.4321, 3.3, 2.1, 37, 23, cpu::Sampling::Corners)},
        {"corners, one sample", makeRegion(-2.5, 7.25, 1.0, 1.0, 1, 1, cpu::Sampling::Corners)},
        {"a window, rows from the top", window},
    };
    // These documents return the position itself as the height, so each computed height tells
    // where its sample was taken.
    const orvtest::CompiledDocument xs = orvtest::compileDocumentText(orvtest::singleTypeDocument("", "d.x"));
    const orvtest::CompiledDocument ys = orvtest::compileDocumentText(orvtest::singleTypeDocument("", "d.y"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const cpu::RegionGrid& grid = test.grid;
        const std::vector<float> x = evaluate(*xs.evaluator, grid);
        const std::vector<float> y = evaluate(*ys.evaluator, grid);
        const std::size_t columns = grid.getWindowColumns();
        const std::size_t rows = grid.getWindowRows();
        for (std::size_t row = 0; row < rows; ++row) {
            // The window's firstRow counts from the bottom in both row orders. With rows from the
            // top, output row 0 is grid row firstRow + rows - 1 and the last output row is
            // firstRow.
            const std::size_t fromBottom =
                grid.window.firstRow + (grid.rowOrder == cpu::RowOrder::BottomUp ? row : rows - 1 - row);
            for (std::size_t column = 0; column < columns; ++column) {
                const double i = static_cast<double>(grid.window.firstColumn + column);
                const double j = static_cast<double>(fromBottom);
                const bool centers = grid.sampling == cpu::Sampling::Centers;
                // A single corner sample would divide 0 by columns - 1 = 0, so it lies at the
                // origin. Otherwise, of 37 columns, column 0 lies at 0.5 / 37 of the extent for
                // centers and at 0 for corners, and column 36 at 36.5 / 37 and at 36 / 36 = 1.
                const double expectedX = grid.columns == 1 && !centers ? grid.originX
                    : centers ? grid.originX + grid.extentX * ((i + 0.5) / grid.columns)
                              : grid.originX + grid.extentX * (i / (grid.columns - 1));
                const double expectedY = grid.rows == 1 && !centers ? grid.originY
                    : centers ? grid.originY + grid.extentY * ((j + 0.5) / grid.rows)
                              : grid.originY + grid.extentY * (j / (grid.rows - 1));
                // The expected position is computed in double and rounded to float once, so the
                // comparison is exact, without a tolerance. The first mismatch ends the test.
                ASSERT_EQ(x[row * columns + column], static_cast<float>(expectedX)) << column << ", " << row;
                ASSERT_EQ(y[row * columns + column], static_cast<float>(expectedY)) << column << ", " << row;
            }
        }
    }
    // The corners of a region are its edges, exactly.
    const cpu::RegionGrid corners = cases[1].grid;
    EXPECT_EQ(corners.getX(0), static_cast<float>(corners.originX));
    // For the last column the fraction is 36 / 36, exactly 1, so the whole extent is added to the
    // origin.
    EXPECT_EQ(corners.getX(corners.columns - 1), static_cast<float>(corners.originX + corners.extentX));
    EXPECT_EQ(corners.getY(corners.rows - 1), static_cast<float>(corners.originY + corners.extentY));
}

TEST(RegionGrid, NeighbouringCornerGridsShareTheirEdgesBitForBit)
{
    const orvtest::CompiledDocument document = orvtest::compileDocumentFile(ORV_EXAMPLES "/terrain.orv.json");
    const cpu::Evaluator& evaluator = *document.evaluator;
    const std::size_t columns = 33;
    const std::size_t rows = 17;
    const cpu::RegionGrid tile = makeRegion(-1.0, 2.0, 1.5, 0.75, columns, rows, cpu::Sampling::Corners);
    cpu::RegionGrid right = tile;
    // These sums are exact in binary: -1.0 + 1.5 = 0.5 here and 2.0 + 0.75 = 2.75 for the tile
    // above. The tile's last column and the neighbour's first therefore have the same position to
    // reach.
    right.originX += tile.extentX;
    cpu::RegionGrid above = tile;
    above.originY += tile.extentY;
    const std::vector<float> heights = evaluate(evaluator, tile);
    const std::vector<float> rightHeights = evaluate(evaluator, right);
    const std::vector<float> aboveHeights = evaluate(evaluator, above);
    for (std::size_t row = 0; row < rows; ++row) {
        EXPECT_TRUE(sameBits(heights[row * columns + columns - 1], rightHeights[row * columns])) << "row " << row;
        // The first columns of the two tiles have to differ, or the check above would also pass
        // for a height that doesn't change with x.
        EXPECT_FALSE(sameBits(heights[row * columns], rightHeights[row * columns])) << "row " << row;
    }
    // Rows from the bottom: the tile's last row is the first of the one above.
    for (std::size_t column = 0; column < columns; ++column)
        EXPECT_TRUE(sameBits(heights[(rows - 1) * columns + column], aboveHeights[column])) << "column " << column;
}

TEST(RegionGrid, AWindowComputesThatPartOfTheWholeGrid)
{
    const orvtest::CompiledDocument document = orvtest::compileDocumentFile(ORV_EXAMPLES "/terrain.orv.json");
    for (const cpu::Sampling sampling : {cpu::Sampling::Centers, cpu::Sampling::Corners}) {
        for (const cpu::RowOrder order : {cpu::RowOrder::BottomUp, cpu::RowOrder::TopDown}) {
            cpu::RegionGrid whole = makeRegion(0.25, -0.5, 2.0, 1.0, 65, 33, sampling);
            whole.rowOrder = order;
            // One thread computes the whole grid and three are asked for the window, so the bits
            // must not depend on how the rows are shared out either.
            const std::vector<float> all = evaluate(*document.evaluator, whole, 1);
            cpu::RegionGrid part = whole;
            // Beyond the grid's last column: up to it.
            part.window = {32, 8, 40, 17};
            const std::vector<float> window = evaluate(*document.evaluator, part, 3);
            // The window asks for 40 columns from column 32, but the grid has 65, so 65 - 32 = 33
            // remain.
            ASSERT_EQ(window.size(), 33u * 17u);
            for (std::size_t row = 0; row < 17; ++row) {
                // From the top, grid row 8 is output row 33 - 1 - 8 = 24 of the whole grid, and it
                // is the window's last row, 16. The window's row 0 is then 24 - 16 = 8. As 8 rows
                // lie on either side of the 17, both orders run from 8 to 24.
                const std::size_t wholeRow = order == cpu::RowOrder::BottomUp ? 8 + row : (33 - 1 - 8) - (16 - row);
                for (std::size_t column = 0; column < 33; ++column)
                    ASSERT_TRUE(sameBits(window[row * 33 + column], all[wholeRow * 65 + 32 + column]))
                        << column << ", " << row;
            }
        }
    }
    cpu::RegionGrid outside = makeRegion(0.0, 0.0, 1.0, 1.0, 8, 8, cpu::Sampling::Centers);
    // The columns are 0 to 7, so a window from column 8 holds no sample. Nothing may be written
    // then, not even to the one float passed as the buffer.
    outside.window = {8, 0, 1, 1};
    float untouched = 42.0f;
    document.evaluator->heightGrid(outside, &untouched);
    EXPECT_EQ(untouched, 42.0f);
}

} // namespace
