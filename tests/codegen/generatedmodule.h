#pragma once

#include "codegen/compositemodulegenerator.h"
#include "codegen/inlinegenerator.h"
#include "codegen/stderrcapture.h"
#include "model/module.h"

#include <memory>
#include <sstream>
#include <string>

namespace orvtest {

/// What a generator's module generator writes for one module.
struct GeneratedModule {
    bool inlines = false; // a composite inliner was chosen
    std::string defaults;
    std::string body;
    std::string errors; // standard error while choosing
};

inline GeneratedModule generateModule(orv::InlineGenerator& generator, const orv::Module& module)
{
    GeneratedModule result;
    std::unique_ptr<orv::ModuleGenerator> moduleGenerator;
    {
        StderrCapture capture;
        moduleGenerator = generator.getModuleGenerator(module);
        result.errors = capture.text();
    }
    result.inlines = dynamic_cast<orv::CompositeModuleGenerator*>(moduleGenerator.get()) != nullptr;
    std::ostringstream defaults;
    moduleGenerator->generateDefaults(generator, defaults);
    result.defaults = defaults.str();
    std::ostringstream body;
    moduleGenerator->generateBody(generator, body);
    result.body = body.str();
    return result;
}

} // namespace orvtest
