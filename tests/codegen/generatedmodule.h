/*
 * Runs an InlineGenerator's choice of module generator for one module and collects what that
 * writes. Reports are caught only while the generator is chosen; the defaults and then the body
 * are written afterwards, with no sink attached.
 */
#pragma once

#include "codegen/compositemodulegenerator.h"
#include "codegen/inlinegenerator.h"
#include "codegen/reporttext.h"
#include "codegen/stderrcapture.h"
#include "model/module.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace orvtest {

/// What a generator's module generator writes for one module.
struct GeneratedModule {
    bool inlines = false; // a composite inliner was chosen
    std::string defaults;
    std::string body;
    std::string errors; // reported while choosing
};

inline GeneratedModule generateModule(orv::InlineGenerator& generator, const orv::Module& module)
{
    GeneratedModule result;
    std::unique_ptr<orv::ModuleGenerator> moduleGenerator;
    {
        ReportText reports;
        StderrCapture capture;
        generator.reportTo(&reports);
        moduleGenerator = generator.getModuleGenerator(module);
        // The sink must be detached before `reports` goes out of scope, or the generator would
        // keep a pointer to a destroyed object and use it in the calls below.
        generator.reportTo(nullptr);
        result.errors = reports.text();
        // Everything goes to the sink.
        EXPECT_EQ(capture.text(), "");
    }
    // True also for a class derived from CompositeModuleGenerator.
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
