#include "render/exrwriter.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>

#include <exception>

namespace orv::render {

bool writeExr(const std::string& path, const Heightfield& heights, const HeightStatistics&, std::string& error)
{
    const int size = static_cast<int>(heights.getSize());
    try {
        Imf::Header header(size, size);
        header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
        Imf::OutputFile file(path.c_str(), header);
        Imf::FrameBuffer frame;
        // The frame buffer only reads; the Slice type wants a writable pointer.
        char* base = reinterpret_cast<char*>(const_cast<float*>(heights.getValues().data()));
        frame.insert("Y", Imf::Slice(Imf::FLOAT, base, sizeof(float), sizeof(float) * std::size_t(size)));
        file.setFrameBuffer(frame);
        file.writePixels(size);
    } catch (const std::exception& exception) {
        error = "Couldn't write the EXR file: " + std::string(exception.what());
        return false;
    }
    return true;
}

} // namespace orv::render
