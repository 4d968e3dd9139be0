#pragma once

#include "render/heightfieldformat.h"

#include <cstdio>
#include <string>

namespace orv::render {

/// OpenEXR, one 32-bit float channel "Y" holding the heights unscaled (NaN and
/// infinities as they are), first scan line the top row, the content's fields
/// as string attributes of the header. The chunk table is
/// written last, at its place after the header: into a file that cannot seek
/// (a FIFO), the whole picture is made in memory first.
bool writeExr(std::FILE* file, const HeightfieldContent& content, std::string& error);

} // namespace orv::render
