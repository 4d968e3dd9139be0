#pragma once

#include "cpu/evaluator.h"
#include "model/typemanager.h"
#include "optional.h"

#include <memory>
#include <string>

namespace orvtest {

/// A document read through the document reader and its chosen type compiled
/// for the CPU as the shader generation is given it: the first input of the
/// type's input module, the first output of its output module.
struct CompiledDocument {
    std::unique_ptr<orv::TypeManager> types;
    orv::optional<orv::cpu::Evaluator> evaluator;
    /// The texts of the compiler's messages, "Error: ..." with its line end.
    std::string error;
};

/// Precondition: the document parses and its chosen type has an input and an
/// output (the test fails otherwise).
CompiledDocument compileDocumentText(std::string text);
CompiledDocument compileDocumentFile(const std::string& path);

/// A document with one type "t" (input pos, output height) whose modules are
/// `modules` (a JSON array's elements) and whose height is `source`; the
/// module "d" of type demux2 splits the position into d.x and d.y.
std::string singleTypeDocument(const std::string& modules, const std::string& source);

} // namespace orvtest
