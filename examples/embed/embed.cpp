// embed DOCUMENT [TARGET]: compiles a terrain document with the orv library,
// writing the shader to standard output and the messages to standard error.
#include <orv/orv.h>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: embed DOCUMENT [TARGET]\n";
        return 2;
    }
    orv::CompileOptions options;
    options.documentName = argv[1];
    if (argc == 3) {
        const orv::optional<orv::glsl::Target> target = orv::glsl::findTarget(argv[2]);
        if (!target) {
            std::cerr << "The targets are " << orv::glsl::listTargetNames() << "\n";
            return 2;
        }
        options.target = *target;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        std::cerr << "Couldn't read " << argv[1] << "\n";
        return 1;
    }

    const orv::CompileResult result = orv::compile(text.str(), options);
    for (const orv::Diagnostic& message : result.diagnostics)
        std::cerr << message.text;
    if (!result.shader)
        return 1;
    std::cout << *result.shader;
    return 0;
}
