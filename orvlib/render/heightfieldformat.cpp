/*
 * Maps an output path and the gray and heightmap choices to one row of a constant table, and runs
 * that row's writer on an output file. findHeightfieldFormat only selects; the writeHeightfield
 * overloads write, the simpler ones first opening the file or deriving the scale and then passing
 * on to the one that takes a HeightfieldContent.
 */
#include "render/heightfieldformat.h"

#include "render/exrwriter.h"
#include "render/pngwriter.h"
#include "render/rawwriter.h"
#include "render/tiffwriter.h"

#include <cctype>
#include <iterator>

namespace orv::render {

namespace {

// Rows with the same extension differ in gray or heightmap, so at most one fits a choice. The
// messages in findHeightfieldFormat name .png and .tif literally, so a new gray or heightmap row
// needs them changed too.
const HeightfieldFormat kFormats[] = {
    {".png", false, false, false, "shaded relief", writeReliefPng, nullopt},
    {".png", true, false, true, "8-bit grey", writeGrayPng, 255u},
    {".png", false, true, true, "16-bit grey heightmap", writeHeightmapPng, 65535u},
    {".r16", false, false, true, "raw 16-bit heightmap", writeRawR16, 65535u},
    {".exr", false, false, false, "32-bit float OpenEXR", writeExr, 0u},
    {".f32", false, false, false, "raw 32-bit float", writeRawF32, 0u},
    {".tif", false, false, false, "32-bit float TIFF", writeTiffFloat, 0u},
    {".tif", false, true, true, "16-bit grey TIFF heightmap", writeTiffHeightmap, 65535u},
};

std::string getLowerCaseExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "out.d/map" has no extension,
    // "out.d/map.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

std::string listExtensions()
{
    std::string list;
    for (const HeightfieldFormat& format : kFormats) {
        // An extension with several rows is listed once. The substring search suffices as long as
        // no extension is part of another.
        if (list.find(format.extension) == std::string::npos) {
            list += list.empty() ? "" : ", ";
            list += format.extension;
        }
    }
    return list;
}

} // namespace

const HeightfieldFormat* findHeightfieldFormat(const std::string& path, const OutputOptions& options,
                                               std::string& error)
{
    if (options.gray && options.heightmap) {
        error = "A picture is either gray or a heightmap, not both";
        return nullptr;
    }
    const std::string extension = getLowerCaseExtension(path);
    bool knownExtension = false;
    for (const HeightfieldFormat& format : kFormats) {
        if (extension != format.extension) {
            continue;
        }
        // Set even if the options don't fit, so that the error blames the choice and not the
        // extension.
        knownExtension = true;
        if (format.gray == options.gray && format.heightmap == options.heightmap) {
            return &format;
        }
    }
    if (!knownExtension) {
        error = "Unknown output format \"" + extension + "\" of " + path + ": the extension must be one of "
            + listExtensions();
    } else if (options.gray) {
        error = "The gray choice applies to .png only, not to " + extension;
    } else {
        error = "The heightmap choice applies to .png and .tif only, not to " + extension;
    }
    return nullptr;
}

bool writeHeightfield(const HeightfieldFormat& format, OutputFile& file, const HeightfieldContent& content,
                      std::string& error)
{
    std::string reason;
    // An unopened file never reaches the writer; the empty reason is then filled from the file's
    // own error.
    const bool written = file.isOpen() && format.write(file.getStream(), content, reason);
    if (!written && reason.empty())
        reason = file.getError();
    // A failed write skips the commit, so an incomplete file is never put in place.
    if (!written || !file.commit(reason)) {
        error = "Couldn't write " + file.getPath() + ": " + reason;
        return false;
    }
    return true;
}

bool writeHeightfield(const HeightfieldFormat& format, OutputFile& file, const Heightfield& heights,
                      const HeightStatistics& statistics, std::string& error)
{
    // The content holds references only, so the scale must live until the call returns.
    const HeightScale scale(statistics);
    return writeHeightfield(format, file, HeightfieldContent{heights, statistics, scale}, error);
}



bool writeHeightfield(const HeightfieldFormat& format, const std::string& path, const Heightfield& heights,
                      const HeightStatistics& statistics, std::string& error)
{
    OutputFile file(path);
    return writeHeightfield(format, file, heights, statistics, error);
}

} // namespace orv::render
