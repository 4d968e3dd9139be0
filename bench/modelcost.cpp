// Measures what the model costs on the heap: per module, per link, per port,
// and per module of whole documents. Every allocation is counted with the
// allocator's own size and header, so the figures are what the process pays.
//
// Usage: orv_modelcost [DOCUMENT...]
// Prints "name bytes" lines that bench/benchmark.py reads.

#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "model/outputlink.h"
#include "model/typemanager.h"
#include "parser/documentparser.h"

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace {

std::size_t liveBytes = 0;

// glibc keeps one size word in front of every chunk.
constexpr std::size_t kChunkHeader = sizeof(std::size_t);

} // namespace

void* operator new(std::size_t size)
{
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer)
        throw std::bad_alloc();
    liveBytes += malloc_usable_size(pointer) + kChunkHeader;
    return pointer;
}

void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    liveBytes -= malloc_usable_size(pointer) + kChunkHeader;
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace {

using orv::Graph;
using orv::Module;
using orv::ModuleType;
using orv::SignalType;
using orv::SignalValue;

constexpr int kModules = 100000;

std::unique_ptr<ModuleType> primitive(int inputs, int outputs)
{
    auto type = std::make_unique<ModuleType>("p", ModuleType::Kind::Primitive);
    for (int i = 0; i < inputs; ++i)
        type->addInput("in" + std::to_string(i), SignalType(1));
    for (int i = 0; i < outputs; ++i)
        type->addOutput("out" + std::to_string(i), SignalType(1));
    return type;
}

/// Heap bytes per module of `kModules` modules of `type` in one graph, after
/// `prepare` ran on each module and the one before it.
template <class Prepare>
double bytesPerModule(const ModuleType& type, Prepare prepare)
{
    ModuleType owner("owner", "");
    Graph& graph = *owner.getGraph();
    const std::size_t before = liveBytes;
    Module* previous = nullptr;
    for (int i = 0; i < kModules; ++i) {
        Module* module = graph.createModule(type, "m" + std::to_string(i));
        prepare(*module, previous);
        previous = module;
    }
    return double(liveBytes - before) / kModules;
}

void measureParts()
{
    const auto nothing = [](Module&, Module*) {};
    const auto bare = primitive(0, 0);
    const double module = bytesPerModule(*bare, nothing);
    std::printf("module %.1f\n", module);

    const auto oneOutput = primitive(0, 1);
    std::printf("output_link %.1f\n", bytesPerModule(*oneOutput, [](Module& m, Module*) { m.getOutput(0u); }) - module);

    const auto oneInput = primitive(1, 0);
    const double input = bytesPerModule(*oneInput, [](Module& m, Module*) {
        m.getInput(0u)->setUnlinkedValue(SignalValue(0.5f));
    }) - module;
    std::printf("input_link %.1f\n", input);

    // A chain: each module's input linked to the output of the one before.
    const auto link = primitive(1, 1);
    const double chain = bytesPerModule(*link, [](Module& m, Module* previous) {
        if (previous)
            m.getInput(0u)->link(*previous->getOutput(0u));
    });
    std::printf("linked_pair %.1f\n", chain - module);

    constexpr int kIdlePorts = 64;
    const auto wide = primitive(kIdlePorts, 0);
    std::printf("idle_port_link %.1f\n", (bytesPerModule(*wide, nothing) - module) / kIdlePorts);

    constexpr int kPorts = 4096;
    const std::size_t before = liveBytes;
    {
        ModuleType composite("wide", "");
        const std::size_t empty = liveBytes;
        for (int i = 0; i < kPorts; ++i)
            composite.addInput("input" + std::to_string(i), SignalType(1));
        std::printf("declared_port %.1f\n", double(liveBytes - empty) / kPorts);
    }
    if (liveBytes != before)
        std::printf("leak %zu\n", liveBytes - before);
}

void measureDocument(const char* path)
{
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    orv::DocumentParser parser(orv::stderrSink());
    const std::size_t before = liveBytes;
    auto typeManager = parser.parseDocument(std::move(text));
    if (!typeManager) {
        std::printf("document_failed %s\n", path);
        return;
    }
    const std::size_t bytes = liveBytes - before;
    std::size_t modules = 0;
    for (const auto& type : (*typeManager)->getUserTypes())
        modules += type->getGraph()->getModuleCount();
    std::printf("document %s %zu %zu\n", path, bytes, modules);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 1)
        measureParts();
    for (int i = 1; i < argc; ++i)
        measureDocument(argv[i]);
    return 0;
}
