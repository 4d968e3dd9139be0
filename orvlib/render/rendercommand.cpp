/*
 * Takes a render from its request to finished files: checks the request, opens the output, has a
 * HeightSource compute the heights and writes them with their statistics, scale, normals and JSON
 * record. writeRender is the path that the writing calls share; it goes on to writeHeights for one
 * file or to writeTiles for a set of tiles with shared edges. The checks come before any
 * computing, so that a bad option costs no render, and the record comes last because it needs the
 * statistics and the clamped count. Failures go to the DiagnosticSink and come back as false or
 * null.
 */
#include "render/rendercommand.h"

#include "outputfile.h"
#include "render/gpusource.h"
#include "render/heightmaprecord.h"
#include "render/heightscale.h"
#include "render/normalmap.h"
#include "render/pngwriter.h"
#include "render/progressprinter.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <memory>
#include <new>
#include <vector>

namespace orv::render {

namespace {

// The marks in a set's path that getTilePath replaces with a tile's column and row.
// findTileSetProblem demands both, since tiles that differ only in the missing one would share a
// path.
constexpr const char* kColumnHole = "{x}";
constexpr const char* kRowHole = "{y}";

// The result is always false, so that a caller can report an error and leave in one statement.
bool fail(DiagnosticSink& diagnostics, const std::string& error)
{
    diagnostics.error("Error: " + error + "\n");
    return false;
}

void reportStatistics(const HeightStatistics& statistics, DiagnosticSink& diagnostics)
{
    // Without finite values a minimum, maximum and mean would say nothing, so their absence is
    // noted instead. The NaN and infinite counts are noted even at 0; the warning needs one of
    // them above 0.
    if (statistics.finiteCount == 0) {
        diagnostics.note("Heights: no finite values\n");
    } else {
        diagnostics.note(composeText(std::setprecision(7), "Heights: min ", statistics.min, ", max ",
                                     statistics.max, ", mean ", statistics.mean, "\n"));
    }
    diagnostics.note(composeText("NaN values: ", statistics.nanCount, ", infinite values: ",
                                 statistics.infiniteCount, "\n"));
    if (statistics.nanCount > 0 || statistics.infiniteCount > 0) {
        diagnostics.warning(composeText("Warning: ", statistics.nanCount, " NaN and ", statistics.infiniteCount,
                                        " infinite heights; the picture and the scaled formats show NaN and"
                                        " -infinity as the minimum and +infinity as the maximum\n"));
    }
}

std::string describeUnwritable(const OutputFile& file)
{
    return "Couldn't write " + file.getPath() + ": " + file.getError();
}

/// The file at `path`, opened before the heights are computed so that a path
/// that cannot be written is found at once; null after reporting why not.
std::unique_ptr<OutputFile> openOutput(const std::string& path, DiagnosticSink& diagnostics)
{
    auto file = std::make_unique<OutputFile>(path);
    if (!file->isOpen()) {
        fail(diagnostics, describeUnwritable(*file));
        return nullptr;
    }
    return file;
}

/// The file at `path` when there is one to write; true without one.
bool openOptional(const std::string& path, std::unique_ptr<OutputFile>& file, DiagnosticSink& diagnostics)
{
    // No path leaves the pointer null, which the writing steps later take as nothing to write;
    // that is a success, not an error.
    if (path.empty())
        return true;
    file = openOutput(path, diagnostics);
    return file != nullptr;
}

bool commitText(OutputFile& file, const std::string& text, DiagnosticSink& diagnostics)
{
    std::string error;
    // When the write fails, the commit is not tried and the error text stays empty, so the reason
    // then comes from the file itself.
    if (!file.write(text) || !file.commit(error))
        return fail(diagnostics, "Couldn't write " + file.getPath() + ": " + (error.empty() ? file.getError() : error));
    return true;
}

/// The file a record goes to: none for a picture, nor beside what is not a
/// regular file (a FIFO, a device, a descriptor: /dev/stdout.json would be a
/// file of the system's). `heights` is the heights' open file, null for a set
/// of tiles.
std::string findRecordPath(const RenderOutput& output, const HeightfieldFormat& format, const OutputFile* heights)
{
    // A path given outright is taken without the tests below; findFormatForOutput has already
    // refused one for a picture.
    if (output.record == RecordPlace::At)
        return output.recordPath;
    if (output.record == RecordPlace::None || !format.isHeightmap() || (heights && !heights->isReplaced()))
        return "";
    // A set's record keeps the holes in its name: t_{x}_{y}.r16 gives t_{x}_{y}.r16.json, one
    // record for all tiles.
    return output.path + ".json";
}

std::string replaceAll(std::string text, const std::string& hole, const std::string& value)
{
    // The search goes on behind the inserted value, so even a value that held the hole itself
    // could not make the loop endless.
    for (std::size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + value.size()))
        text.replace(at, hole.size(), value);
    return text;
}

// With the path t_{x}_{y}.png, column 2 and row 0 give t_2_0.png; a hole that occurs twice is
// filled twice.
std::string getTilePath(const RenderOutput& output, std::uint32_t x, std::uint32_t y)
{
    return replaceAll(replaceAll(output.path, kColumnHole, std::to_string(x)), kRowHole, std::to_string(y));
}

/// The whole set's grid: the tiles' samples side by side, each edge's once.
RenderGrid makeSetGrid(const RenderGrid& grid, const RenderOutput& output)
{
    if (!output.isTileSet())
        return grid;
    RenderGrid set = grid;
    set.sampling = cpu::Sampling::Corners;
    // Cleared because the grid now stands for the whole set; makeTileGrid puts each tile's window
    // in its place.
    set.window = {};
    // Neighbours share a line of samples, so each tile adds width - 1 columns and the last edge
    // one more: 4 tiles of 257 columns give 4 * 256 + 1 = 1025.
    set.width = output.tileColumns * (grid.width - 1) + 1;
    set.height = output.tileRows * (grid.height - 1) + 1;
    return set;
}

// The set's grid with a window on one tile; the extent stays the set's. Each tile starts width - 1
// samples after its neighbour: at width 257, tile 0 covers columns 0 to 256 and tile 1 columns 256
// to 512, with 256 in both.
RenderGrid makeTileGrid(const RenderGrid& set, const RenderGrid& tile, std::uint32_t x, std::uint32_t y)
{
    RenderGrid grid = set;
    grid.window = {std::size_t(x) * (tile.width - 1), std::size_t(y) * (tile.height - 1), tile.width, tile.height};
    return grid;
}

HeightStatistics mergeStatistics(const HeightStatistics& first, const HeightStatistics& second)
{
    // A side without finite heights has no minimum, maximum or mean to offer, so these come whole
    // from the other side. This also keeps the division below from being 0 / 0 when both are
    // empty. The NaN and infinite counts add up in either case.
    if (first.finiteCount == 0 || second.finiteCount == 0) {
        HeightStatistics merged = first.finiteCount == 0 ? second : first;
        merged.nanCount = first.nanCount + second.nanCount;
        merged.infiniteCount = first.infiniteCount + second.infiniteCount;
        return merged;
    }
    HeightStatistics merged;
    merged.finiteCount = first.finiteCount + second.finiteCount;
    merged.min = std::min(first.min, second.min);
    merged.max = std::max(first.max, second.max);
    // The means are weighted by their counts: 3 heights of mean 10 and 1 height of 20 give (30 +
    // 20) / 4 = 12.5, not 15.
    merged.mean = (first.mean * static_cast<double>(first.finiteCount) +
                   second.mean * static_cast<double>(second.finiteCount)) /
                  static_cast<double>(merged.finiteCount);
    merged.nanCount = first.nanCount + second.nanCount;
    merged.infiniteCount = first.infiniteCount + second.infiniteCount;
    return merged;
}

/// The scale of `options`: their range, or the heights' own minimum to maximum.
HeightScale makeScale(const OutputOptions& options, const HeightStatistics& statistics)
{
    return options.range ? HeightScale(*options.range) : HeightScale(statistics);
}

// The exaggeration is passed on as the options have it, possibly absent; writeTiles then completes
// the shading from the slopes of the whole set. For tiles the grid must be the set's, so that the
// spacing is that of its samples.
ReliefShading makeShading(const RenderGrid& grid, const OutputOptions& options)
{
    return {grid.getSpacingX(), grid.getSpacingY(), options.exaggeration};
}

/// Everything of a render that its files record; the statistics, the
/// mapping and the place of a tile are filled in as they are known.
HeightmapRecord makeRecord(const RenderGrid& grid, const RenderOutput& output, const HeightfieldFormat& format)
{
    HeightmapRecord record;
    record.document = output.document;
    record.type = output.type;
    record.file = output.path;
    record.format = format.description;
    record.originX = grid.originX;
    record.originY = grid.originY;
    record.extentX = grid.extentX;
    record.extentY = grid.extentY;
    record.columns = grid.width;
    record.rows = grid.height;
    // A set counts as sampled at corners whatever the grid says, in line with makeSetGrid.
    record.sampling = grid.sampling == cpu::Sampling::Corners || output.isTileSet() ? "corners" : "centers";
    // The presence of a place marks a set, and writeRecord words its note by it. writeTiles fills
    // in column and row in each tile's copy; the set's own record keeps 0, 0.
    if (output.isTileSet())
        record.tiles = TilePlace{output.tileColumns, output.tileRows, 0, 0};
    return record;
}

// Makes the same choice as makeScale, a given range before the statistics, so that the record
// names the heights that the scale maps to its ends. The two must change together.
ValueMapping makeMapping(const HeightfieldFormat& format, const OutputOptions& options,
                         const HeightStatistics& statistics)
{
    ValueMapping mapping;
    // 0 stands for a format that names no largest stored value.
    mapping.maxStored = format.maxStored.value_or(0);
    if (options.range) {
        mapping.low = options.range->low;
        mapping.high = options.range->high;
    } else {
        mapping.low = statistics.min;
        mapping.high = statistics.max;
    }
    return mapping;
}

void reportClamped(const HeightScale& scale, std::uint64_t clamped, DiagnosticSink& diagnostics)
{
    if (clamped == 0)
        return;
    diagnostics.warning(composeText(std::setprecision(7), "Warning: ", clamped, clamped == 1 ? " height" : " heights",
                                    " outside the range ", scale.getLow(), " to ", scale.getHigh(),
                                    " clamped to it in the file\n"));
}

/// The files of one render besides the heights' own, opened before anything
/// is computed.
struct CompanionFiles {
    std::unique_ptr<OutputFile> record;
    std::unique_ptr<OutputFile> normals;

    bool open(const RenderOutput& output, const HeightfieldFormat& format, const OutputFile* heights,
              DiagnosticSink& diagnostics)
    {
        // The record is opened first, and if that fails the normals are not tried. A pointer still
        // null after success means that the file is not wanted.
        return openOptional(findRecordPath(output, format, heights), record, diagnostics) &&
               openOptional(output.normalsPath, normals, diagnostics);
    }
};

bool writeNormals(OutputFile& file, const Heightfield& heights, const RenderGrid& grid, const RenderOutput& output,
                  unsigned threads, DiagnosticSink& diagnostics)
{
    const double exaggeration = output.format.exaggeration.value_or(1.0);
    std::vector<float> gradients;
    if (output.normalsGradient) {
        try {
            // Multiplied as size_t, so that the count does not wrap at 32 bits: 65536 x 65536
            // heights need 8589934592 floats.
            gradients.resize(2 * std::size_t(heights.getColumns()) * heights.getRows());
        } catch (const std::bad_alloc&) {
            // Reported like any other error instead of thrown. writeHeights has already written
            // the heights by now, so only the normals and the record are missing.
            return fail(diagnostics, composeText("Not enough memory for the gradients of ", heights.getColumns(),
                                                 " x ", heights.getRows(), " heights"));
        }
        output.normalsGradient(grid, gradients.data());
    }
    // An empty buffer means that no gradient source was given, and the slopes come from
    // differences over the grid's spacing. The map only points into the buffer, which therefore
    // has to stay alive and unchanged until the picture is written.
    const NormalMap normals = gradients.empty()
        ? NormalMap(heights, grid.getSpacingX(), grid.getSpacingY(), exaggeration)
        : NormalMap(heights, gradients.data(), exaggeration);
    std::string error;
    if (!writeNormalMapPng(file.getStream(), normals, heights.getColumns(), heights.getRows(), threads, error) ||
        !file.commit(error))
        return fail(diagnostics, "Couldn't write " + file.getPath() + ": " + error);
    diagnostics.note(composeText("Wrote ", file.getPath(), " (", heights.getColumns(), " x ", heights.getRows(),
                                 gradients.empty() ? ", tangent-space normal map)\n"
                                                   : ", tangent-space normal map from the exact gradient)\n"));
    return true;
}

bool writeRecord(OutputFile* file, const HeightmapRecord& record, DiagnosticSink& diagnostics)
{
    // Null when findRecordPath found no place for a record; the render still succeeds.
    if (file == nullptr)
        return true;
    if (!commitText(*file, writeRecordJson(record), diagnostics))
        return false;
    const char* what = record.tiles ? " (the tiles' record)\n" : " (the heightmap's record)\n";
    diagnostics.note("Wrote " + file->getPath() + what);
    return true;
}

/// Writes the heights of a file with the fields of its record for a heightmap.
bool writeFile(const HeightfieldFormat& format, OutputFile& file, const Heightfield& heights,
               const HeightmapRecord& record, const HeightScale& scale, const ReliefShading& shading,
               unsigned threads, DiagnosticSink& diagnostics)
{
    HeightfieldContent content{heights, record.statistics, scale, threads};
    content.shading = shading;
    if (format.isHeightmap()) {
        // The copy that goes into the heightmap carries no file name, while the separate JSON
        // record keeps it. A picture gets neither fields nor description.
        HeightmapRecord own = record;
        own.file.clear();
        content.fields = listRecordFields(own);
        content.description = writeRecordJson(own);
    }
    std::string error;
    if (!writeHeightfield(format, file, content, error))
        return fail(diagnostics, error);
    diagnostics.note(composeText("Wrote ", file.getPath(), " (", heights.getColumns(), " x ", heights.getRows(), ", ",
                                 format.description, ")\n"));
    return true;
}

/// writeRender's work for one file once the format and the grid are checked
/// and the files are open.
bool writeHeights(const HeightSource& source, const RenderGrid& grid, const RenderOutput& output,
                  const HeightfieldFormat& format, OutputFile& file, CompanionFiles& companions, unsigned threads,
                  DiagnosticSink& diagnostics)
{
    optional<Heightfield> heights = source(grid, diagnostics, ProgressPrinter(diagnostics));
    // A source reports its own error before it returns nothing, so no second message is added
    // here.
    if (!heights) {
        return false;
    }
    const OutputOptions& options = output.format;
    HeightmapRecord record = makeRecord(grid, output, format);
    // The statistics come first: the mapping is made from them, and so is the scale unless a range
    // is given.
    record.statistics = HeightStatistics::of(*heights, threads);
    reportStatistics(record.statistics, diagnostics);
    record.mapping = makeMapping(format, options, record.statistics);
    const HeightScale scale = makeScale(options, record.statistics);
    // Counting goes over the heights once more, so it is done only where a fixed range can clamp
    // them and the format stores scaled values. It must precede writeFile, which puts the record
    // with this count into the heightmap.
    if (format.scaled && scale.isFixed()) {
        record.clampedCount = scale.countClamped(*heights, threads);
        reportClamped(scale, record.clampedCount, diagnostics);
    }
    if (!writeFile(format, file, *heights, record, scale, makeShading(grid, options), threads, diagnostics))
        return false;
    if (companions.normals && !writeNormals(*companions.normals, *heights, grid, output, threads, diagnostics))
        return false;
    // Last on purpose: when the heights or the normals fail, the function has returned and no
    // record of them is written.
    return writeRecord(companions.record.get(), record, diagnostics);
}

/// Progress over the passes over a set's tiles: each tile's steps counted as
/// a part of the whole.
class SetProgress {
public:
    SetProgress(DiagnosticSink& diagnostics, std::size_t tileCount)
        : m_printer(diagnostics)
        , m_tileCount(tileCount)
    {
    }

    /// The progress of the `tileIndex`th tile computed.
    RenderProgress forTile(std::size_t tileIndex)
    {
        // The function keeps a pointer to this object, which must outlive it. In a set of 8 tiles
        // with 16 parts each, tile 2 with 3 parts done reports 2 * 16 + 3 = 35 of 8 * 16 = 128;
        // the sum relies on all tiles having equally many parts.
        return [this, tileIndex](std::size_t done, std::size_t count) {
            m_printer(tileIndex * count + done, m_tileCount * count);
        };
    }

private:
    // One printer serves the whole set, so its limit of a note per second runs across the tiles
    // instead of starting anew with each.
    ProgressPrinter m_printer;
    std::size_t m_tileCount;
};

/// writeRender's work for a set of tiles once the format and the grid are
/// checked and the record's file is open.
bool writeTiles(const HeightSource& source, const RenderGrid& grid, const RenderOutput& output,
                const HeightfieldFormat& format, CompanionFiles& companions, unsigned threads,
                DiagnosticSink& diagnostics)
{
    const OutputOptions& options = output.format;
    const RenderGrid set = makeSetGrid(grid, output);
    // The scale of all tiles, when the format scales and it is not given,
    // comes from a first pass; so does the relief's default shading.
    const bool relief = !format.isHeightmap();
    // The pass is needed when the format uses the scale and something about the whole set is still
    // unknown: its minimum and maximum without a given range, or its slopes for a relief without a
    // given exaggeration. Values taken tile by tile would make the seams visible.
    const bool firstPass = format.usesScale() && (!options.range || (relief && !options.exaggeration));
    const std::size_t tiles = std::size_t(output.tileColumns) * output.tileRows;
    // The first pass computes each tile as well, so it doubles the total. tilesComputed runs on
    // through both passes: with 4 tiles the second pass starts at 4 of 8.
    SetProgress progress(diagnostics, firstPass ? 2 * tiles : tiles);
    std::size_t tilesComputed = 0;
    HeightStatistics setStatistics;
    SlopeSample slopes;
    if (firstPass) {
        for (std::uint32_t y = 0; y < output.tileRows; ++y) {
            for (std::uint32_t x = 0; x < output.tileColumns; ++x) {
                const RenderGrid tile = makeTileGrid(set, grid, x, y);
                // The heights are dropped after their turn and computed again in the second pass,
                // so that memory holds one tile at a time and not the whole set.
                optional<Heightfield> heights = source(tile, diagnostics, progress.forTile(tilesComputed++));
                if (!heights)
                    return false;
                const HeightStatistics statistics = HeightStatistics::of(*heights, threads);
                setStatistics = mergeStatistics(setStatistics, statistics);
                if (relief && !options.exaggeration) {
                    // The slope samples are shared out evenly: with 4 tiles each is asked for a
                    // quarter of kSlopeSamples, so the total does not grow with the number of
                    // tiles.
                    const double samples = ShadedRelief::kSlopeSamples / static_cast<double>(tiles);
                    slopes.add(ShadedRelief::measureSlopes(*heights, makeScale(options, statistics),
                                                           makeShading(set, options), samples));
                }
            }
        }
    }
    HeightmapRecord record = makeRecord(grid, output, format);
    ReliefShading shading = makeShading(set, options);
    // One shading for all tiles, from the slopes gathered over all of them; without the first pass
    // there are no slopes to complete it from.
    if (relief && !options.exaggeration && firstPass)
        shading = slopes.completeDefault(shading);
    HeightStatistics written;
    for (std::uint32_t y = 0; y < output.tileRows; ++y) {
        for (std::uint32_t x = 0; x < output.tileColumns; ++x) {
            // Opened just before the tile is computed, so a path that cannot be written costs no
            // second computation of that tile. Nothing here removes the tiles already written when
            // a later one fails.
            const std::unique_ptr<OutputFile> file = openOutput(getTilePath(output, x, y), diagnostics);
            if (!file)
                return false;
            const RenderGrid tile = makeTileGrid(set, grid, x, y);
            optional<Heightfield> heights = source(tile, diagnostics, progress.forTile(tilesComputed++));
            if (!heights)
                return false;
            // A copy, so that one tile's place, statistics and mapping stay out of the set's
            // record and of the next tile's.
            HeightmapRecord tileRecord = record;
            tileRecord.statistics = HeightStatistics::of(*heights, threads);
            tileRecord.tiles->x = x;
            tileRecord.tiles->y = y;
            written = mergeStatistics(written, tileRecord.statistics);
            tileRecord.mapping = makeMapping(format, options, firstPass ? setStatistics : tileRecord.statistics);
            // Without a first pass the tile's own statistics cannot make tiles differ: either a
            // range is given, and makeScale ignores them, or the format does not use the scale.
            const HeightScale scale = firstPass ? makeScale(options, setStatistics)
                                                : makeScale(options, tileRecord.statistics);
            if (format.scaled && scale.isFixed())
                record.clampedCount += scale.countClamped(*heights, threads);
            if (!writeFile(format, *file, *heights, tileRecord, scale, shading, threads, diagnostics))
                return false;
        }
    }
    // The set's record describes the heights that went into the files. setStatistics would not do
    // here, as nothing is merged into it when there was no first pass.
    record.statistics = written;
    reportStatistics(record.statistics, diagnostics);
    // One warning for the whole set, with the count summed over its tiles, instead of one per
    // tile.
    if (options.range)
        reportClamped(HeightScale(*options.range), record.clampedCount, diagnostics);
    record.mapping = makeMapping(format, options, record.statistics);
    return writeRecord(companions.record.get(), record, diagnostics);
}

/// The format that `outputPath` and `options` choose, when the grid can be
/// computed too; null after reporting the error.
const HeightfieldFormat* findFormatForGrid(const RenderGrid& grid, const OutputOptions& options,
                                           const std::string& outputPath, DiagnosticSink& diagnostics)
{
    std::string error;
    const HeightfieldFormat* format = findHeightfieldFormat(outputPath, options, error);
    // The format is settled before the grid is looked at, and the first problem ends the search,
    // so at most one error is reported.
    if (format == nullptr) {
        fail(diagnostics, error);
        return nullptr;
    }
    if (const optional<std::string> problem = findGridProblem(grid)) {
        fail(diagnostics, *problem);
        return nullptr;
    }
    return format;
}

/// Why the set of tiles that `output` asks for cannot be written, or nothing.
optional<std::string> findTileSetProblem(const RenderGrid& grid, const RenderOutput& output)
{
    if (!output.isTileSet())
        return nullopt;
    // With 0 tiles the loops of writeTiles would not run at all, and the render would succeed
    // without writing a height.
    if (output.tileColumns == 0 || output.tileRows == 0 || output.tileColumns > kMaxTilesPerSide ||
        output.tileRows > kMaxTilesPerSide)
        return composeText("A set has 1 to ", kMaxTilesPerSide, " tiles along each side, not ", output.tileColumns,
                           " x ", output.tileRows);
    if (output.path.find(kColumnHole) == std::string::npos || output.path.find(kRowHole) == std::string::npos)
        return composeText("The tiles' file name must hold ", kColumnHole, " and ", kRowHole,
                           " for each tile's column and row, not ", output.path);
    // With 1 sample along a side, makeTileGrid's step of width - 1 or height - 1 would be 0, and
    // all tiles along it would cover the same sample.
    if (grid.width < 2 || grid.height < 2)
        return std::string("Tiles that share their edges have at least 2 x 2 samples each");
    if (grid.sampling != cpu::Sampling::Corners)
        return std::string("Tiles share their edges' samples: they are sampled at corners, not at centers");
    // Refused here because CompanionFiles would open the normals' file all the same, while
    // writeTiles has no step that fills it.
    if (!output.normalsPath.empty())
        return std::string("A set of tiles has no normal map");
    return nullopt;
}

// The checks that need neither an open file nor computed heights. checkOutput and writeRender
// share them, so that asking beforehand gives the answer that the render will act on.
const HeightfieldFormat* findFormatForOutput(const RenderGrid& grid, const RenderOutput& output,
                                             DiagnosticSink& diagnostics)
{
    const HeightfieldFormat* format = findFormatForGrid(grid, output.format, output.path, diagnostics);
    if (format == nullptr)
        return nullptr;
    if (const optional<std::string> problem = findTileSetProblem(grid, output)) {
        fail(diagnostics, *problem);
        return nullptr;
    }
    if (output.record == RecordPlace::At && !format->isHeightmap()) {
        fail(diagnostics, std::string("A ") + format->description + " is a picture, not a heightmap: it has no record");
        return nullptr;
    }
    // Negated instead of written as low >= high, so that NaN at either end is refused too, along
    // with an empty range such as 5 to 5.
    if (output.format.range && !(output.format.range->low < output.format.range->high)) {
        fail(diagnostics, "The range's low end must lie below its high end");
        return nullptr;
    }
    return format;
}

/// The output of a single file with no record, as the library's plain calls
/// write it.
RenderOutput makePlainOutput(const OutputOptions& options, const std::string& outputPath)
{
    RenderOutput output;
    output.path = outputPath;
    output.format = options;
    return output;
}

} // namespace

// Goes no further than the format and the grid; checkOutput adds the tests of the tile set, the
// record and the range.
bool checkFormatAndGrid(const RenderGrid& grid, const OutputOptions& options, const std::string& outputPath,
                        DiagnosticSink& diagnostics)
{
    return findFormatForGrid(grid, options, outputPath, diagnostics) != nullptr;
}

// Opens no file, so a path that cannot be written shows up only in writeRender.
bool checkOutput(const RenderGrid& grid, const RenderOutput& output, DiagnosticSink& diagnostics)
{
    return findFormatForOutput(grid, output, diagnostics) != nullptr;
}

bool writeHeightsToFile(const HeightSource& source, const RenderGrid& grid, const OutputOptions& options,
                        const std::string& outputPath, DiagnosticSink& diagnostics, unsigned threads)
{
    return writeRender(source, grid, makePlainOutput(options, outputPath), diagnostics, threads);
}

bool writeRender(const HeightSource& source, const RenderGrid& grid, const RenderOutput& output,
                 DiagnosticSink& diagnostics, unsigned threads)
{
    const HeightfieldFormat* format = findFormatForOutput(grid, output, diagnostics);
    if (format == nullptr) {
        return false;
    }
    // Stays null for a set, whose files writeTiles opens one by one; findRecordPath then skips its
    // test for a regular file.
    std::unique_ptr<OutputFile> file;
    if (!output.isTileSet()) {
        file = openOutput(output.path, diagnostics);
        if (!file)
            return false;
    }
    CompanionFiles companions;
    if (!companions.open(output, *format, file.get(), diagnostics))
        return false;
    // Only a warning, after which the render goes on. It is judged on the set's grid, whose
    // spacing the tiles really have; the grid passed in spreads one tile's sample count over the
    // whole extent.
    if (const optional<std::string> problem = findPrecisionProblem(makeSetGrid(grid, output))) {
        diagnostics.warning("Warning: " + *problem + "\n");
    }
    if (output.isTileSet())
        return writeTiles(source, grid, output, *format, companions, threads, diagnostics);
    return writeHeights(source, grid, output, *format, *file, companions, threads, diagnostics);
}

bool renderToFile(const std::string& shaderText, const std::string& functionName, const RenderGrid& grid,
                  const OutputOptions& options, const std::string& outputPath, DiagnosticSink& diagnostics,
                  const HeightCall& call)
{
    // Reads the version from the shader's text, where the other overload has the caller supply it.
    return renderToFile(shaderText, readShaderVersion(shaderText), functionName, grid,
                        makePlainOutput(options, outputPath), diagnostics, call);
}

bool renderToFile(const std::string& shaderText, const ShaderVersion& version, const std::string& functionName,
                  const RenderGrid& grid, const RenderOutput& output, DiagnosticSink& diagnostics,
                  const HeightCall& call)
{
    // The format, the grid and the files are checked before a context is made.
    return writeRender(makeGpuSource(shaderText, version, functionName, call), grid, output, diagnostics);
}

} // namespace orv::render
