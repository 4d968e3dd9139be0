/*
 * Checks the syntax nodes and the text a generator makes of them. The tests build nodes, print
 * them through a node's gen or through the generator's own operations, and compare the exact
 * string. A marking generator brackets variables and values, which reveals whether sub-nodes went
 * through the overridable operations. Other tests watch ownership: a value or an owned name must
 * survive the loss of what it was made from, while a borrowed name must keep referring to the
 * caller's string.
 */
#include "codegen/functioncall.h"
#include "codegen/syntaxnodes.h"
#include "testgenerator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace orv;

// Marks every variable and literal it prints, to show that statements print
// their sub-nodes through the generator's (overridable) operations.
class MarkingGenerator : public orvtest::TestGenerator {
public:
    void genVariable(const Variable& variable, std::ostream& os) override { os << "<" << variable.getName() << ">"; }
    void genValue(const SignalValue& value, std::ostream& os) override
    {
        os << "[";
        // The qualified name calls the base version; an unqualified call would pick this override
        // again and recurse without end.
        InlineGenerator::genValue(value, os);
        os << "]";
    }
};

TEST(SyntaxNodes, StatementsPrintTheirSubNodesThroughTheGenerator)
{
    MarkingGenerator generator;
    std::ostringstream os;
    Declaration(SignalType(2), std::make_unique<Variable>("p")).gen(generator, os);
    Assignment(std::make_unique<Variable>("x"), std::make_unique<Value>(SignalValue(2.0f))).gen(generator, os);
    Assignment(std::make_unique<Variable>("a"), std::make_unique<Variable>("b")).gen(generator, os);
    // The keyword vec2 has no marks because MarkingGenerator does not override genTypeKeyword.
    EXPECT_EQ(os.str(), "vec2 <p>;\n<x> = [2];\n<a> = <b>;\n");
}

TEST(SyntaxNodes, PlainGeneratorWritesNamesAndLiteralsBare)
{
    orvtest::TestGenerator generator;
    std::ostringstream os;
    generator.genDeclaration(Declaration(SignalType(1), std::make_unique<Variable>("orv_id_3")), os);
    generator.genAssignment(Assignment(std::make_unique<Variable>("pos"), std::make_unique<Value>(SignalValue({0.5f, 1.0f}))), os);
    EXPECT_EQ(os.str(), "float orv_id_3;\npos = vec2(0.5, 1);\n");
}

TEST(SyntaxNodes, ValueKeepsItsOwnCopy)
{
    auto source = std::make_unique<SignalValue>(std::vector<float>{1.0f, 2.0f});
    // The copy must be made here: a node that kept a reference would read freed memory once the
    // source is reset below.
    const Value value(*source);
    *source = SignalValue(std::vector<float>{5.0f, 6.0f});
    source.reset();

    orvtest::TestGenerator generator;
    std::ostringstream os;
    value.gen(generator, os);
    EXPECT_EQ(os.str(), "vec2(1, 2)");
}

// A variable owns its name: one made from a temporary string, moved or moved
// into, still prints the name it was given (long names live on the heap, short
// ones inside the string); a borrowed one refers to the caller's string.
TEST(SyntaxNodes, VariableKeepsItsName)
{
    static_assert(std::is_same_v<decltype(std::declval<const Variable&>().getName()), const std::string&>,
                  "the name is a read-only string reference");
    const std::string longName(100, 'v');
    std::vector<Variable> kept;
    kept.emplace_back(std::string("short"));
    kept.emplace_back(std::string(longName));
    const std::string borrowedName = "borrowed";
    kept.emplace_back(borrowedName, Variable::Borrowed{});
    // Moved when the vector grows.
    for (int i = 0; i < 20; ++i)
        kept.emplace_back("filler" + std::to_string(i));
    EXPECT_EQ(kept[0].getName(), "short");
    EXPECT_EQ(kept[1].getName(), longName);
    // Compares addresses, since a copy would have equal text without being the caller's string.
    EXPECT_EQ(&kept[2].getName(), &borrowedName);
    Variable assigned(std::string("before"));
    assigned = std::move(kept[0]);
    EXPECT_EQ(assigned.getName(), "short");
    // The target switches from an owned name to a borrowed one, so it must now refer to
    // borrowedName and no longer to the text it held.
    assigned = std::move(kept[2]);
    EXPECT_EQ(&assigned.getName(), &borrowedName);

    orvtest::TestGenerator generator;
    std::ostringstream os;
    // kept[1] has not been moved from by the assignments above, unlike kept[0] and kept[2], so its
    // name is still whole.
    Assignment(std::make_unique<Variable>(std::string(longName)), kept[1]).gen(generator, os);
    EXPECT_EQ(os.str(), longName + " = " + longName + ";\n");
}

std::vector<Variable> variables(std::initializer_list<const char*> names)
{
    std::vector<Variable> result;
    for (const char* name : names)
        result.emplace_back(name);
    return result;
}

TEST(SyntaxNodes, FunctionCallListsInputsThenOutputs)
{
    struct Case {
        std::initializer_list<const char*> inputs;
        std::initializer_list<const char*> outputs;
        const char* expected;
    };
    // The lists do not own their elements. The arrays behind them last as long as `cases` because
    // it is brace-initialised in place; assigning a braced list to a member later would leave it
    // dangling.
    const Case cases[] = {
        {{"a", "b"}, {"r", "s"}, "f(a, b, r, s);\n"},
        {{"a", "b"}, {}, "f(a, b);\n"},
        {{}, {"r"}, "f(r);\n"},
        {{}, {}, "f();\n"},
    };
    for (const Case& c : cases) {
        orvtest::TestGenerator plain;
        std::ostringstream os;
        // An empty list must leave no stray comma: no inputs and the output r give f(r), not f(,
        // r).
        plain.genFunctionCall(FunctionCall("f", variables(c.inputs), variables(c.outputs)), os);
        EXPECT_EQ(os.str(), c.expected);
    }
    MarkingGenerator marking;
    std::ostringstream os;
    marking.genFunctionCall(FunctionCall("g", variables({"a"}), variables({"r"})), os);
    EXPECT_EQ(os.str(), "g(<a>, <r>);\n");
}

} // namespace
