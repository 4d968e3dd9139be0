// The floor that a compile is measured against: read the document, parse it
// with RapidJSON as orv does, and write as many bytes as orv's shader to
// standard output. Nothing of the model or the generator.
//
// Usage: orv_floor DOCUMENT BYTES

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv_floor DOCUMENT BYTES\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::string text;
    std::vector<char> chunk(1 << 16);
    for (std::size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
        text.append(chunk.data(), read);
    std::fclose(file);

    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    if (document.HasParseError()) {
        std::fprintf(stderr, "parse error\n");
        return 1;
    }
    // Keeps the parse from being optimised away.
    if (!document.IsObject() || !document.HasMember("moduleTypes"))
        return 1;

    std::size_t remaining = std::strtoull(argv[2], nullptr, 10);
    std::vector<char> line(1 << 16, 'x');
    while (remaining > 0) {
        const std::size_t size = remaining < line.size() ? remaining : line.size();
        if (std::fwrite(line.data(), 1, size, stdout) != size)
            return 1;
        remaining -= size;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
