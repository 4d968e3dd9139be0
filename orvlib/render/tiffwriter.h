#pragma once

#include "render/heightfieldformat.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// TIFF, one grey channel of 16-bit words on the content's scale (see
/// HeightScale), first row the top one, uncompressed, with the record (the
/// content's description) in its ImageDescription and the version in its
/// Software tag. Into a file that cannot seek (a FIFO), the whole file is made
/// in memory first.
bool writeTiffHeightmap(std::FILE* file, const HeightfieldContent& content, std::string& error);

/// The same with the heights as 32-bit IEEE floats, unscaled.
bool writeTiffFloat(std::FILE* file, const HeightfieldContent& content, std::string& error);

} // namespace orv::render
