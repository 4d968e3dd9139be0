#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvtest {

/// Writes random terrain documents, valid and nearly valid: graphs of the
/// built-in types and of the document's own types (used several times and
/// nested), links of matching and of different widths, constants of long
/// precision and extreme magnitude, first ports of the right and the wrong
/// width, and names near every rule a name must pass. The same seed gives the
/// same documents on every machine.
class DocumentGenerator {
public:
    explicit DocumentGenerator(std::uint32_t seed);

    /// The next document's JSON text.
    std::string generate();

    /// A port of a type: its name and number of components.
    struct Port {
        std::string name;
        unsigned width;
    };

    /// What a module of a type can link to and be linked from.
    struct TypeShape {
        std::string name;
        std::vector<Port> inputs;
        std::vector<Port> outputs;
    };

private:
    /// A module output that a link string can reach.
    struct Source {
        std::string link;
        unsigned width;
    };

    unsigned below(unsigned count);
    bool percent(unsigned chance);
    bool fault(unsigned chance);
    template <typename T>
    const T& pick(const std::vector<T>& choices)
    {
        return choices[below(static_cast<unsigned>(choices.size()))];
    }

    std::string genTypeName(unsigned position);
    std::string genPortName(unsigned position);
    std::string genModuleName(unsigned position, const std::vector<std::string>& earlier);
    std::string genNumber();
    std::string genSignalType(unsigned width);
    std::string genInputValue(const Port& input, const std::vector<Source>& sources);
    /// A link string to one of `sources`, of `width` components `matching` percent of the time.
    std::string genLink(unsigned width, const std::vector<Source>& sources, unsigned matching);
    std::string genModuleType(unsigned position, const std::vector<TypeShape>& usable, TypeShape& shape);

    std::mt19937 m_engine;
    unsigned m_documents = 0;
    bool m_nearlyValid = false; // whether the current document may break the format
};

} // namespace orvtest
