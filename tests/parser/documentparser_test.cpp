/*
 * Checks how DocumentParser turns JSON text into a TypeManager: which texts are refused, with
 * which message and position, in what order the types are registered, which one is primary, and
 * how the failure of one type leaves the others standing. Table cases build their text with
 * typeUsing() and document(), run it through parse(), and compare the captured stderr text, the
 * registered names and the primary type with exact values. Tests that look at positions give the
 * parser a DiagnosticList in place of the stderr sink. The closing tests use very deep, very long
 * and randomly damaged input.
 */
#include "model/graph.h"
#include "model/inputlink.h"
#include "model/module.h"
#include "model/moduletype.h"
#include "parser/documentparser.h"

#include "codegen/stderrcapture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

using orvtest::StderrCapture;

// An empty `manager` means the whole document was refused. It is set even when single types
// failed, so a test has to look at `err` as well to know that a document was read without
// complaint.
struct Result {
    optional<std::unique_ptr<TypeManager>> manager;
    std::string err;
    std::string primary; // name of the primary type, "-" when there is none
};

// The parser is local to this function, so the primary type is turned into a name before the
// parser goes. The capture has to be running before parseDocument() and is read right after it, so
// `err` holds just what reading this one text wrote.
Result parse(const std::string& text)
{
    DocumentParser parser(stderrSink());
    StderrCapture capture;
    Result result;
    result.manager = parser.parseDocument(text);
    result.err = capture.text();
    result.primary = parser.getPrimaryType() ? parser.getPrimaryType()->getName() : "-";
    return result;
}

// Keeps the order of getUserTypes(), which the tests take as the order of registration: a used
// type has to show up before its user.
std::vector<std::string> userTypeNames(const TypeManager& manager)
{
    std::vector<std::string> names;
    for (const auto& type : manager.getUserTypes()) {
        names.push_back(type->getName());
    }
    return names;
}

/// A module type object named `name` with one module of each of `uses`.
std::string typeUsing(const std::string& name, const std::vector<std::string>& uses)
{
    // The modules are named by position: typeUsing("a", {"b", "add1"}) gives
    // {"name":"a","modules":[{"name":"m0","type":"b"},{"name":"m1","type":"add1"}]}. Names go in
    // unescaped, so a quote or backslash in one would change the JSON.
    std::string modules;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        modules += (i ? "," : "") + std::string(R"({"name":"m)") + std::to_string(i) + R"(","type":")" + uses[i] +
                   R"("})";
    }
    return R"({"name":")" + name + R"(","modules":[)" + modules + "]}";
}

// Joins the texts as they are, so an entry may be any JSON value, such as "5", to test a member
// that is not an object. The index of an entry is the position that messages like "Error parsing
// module type 1" give.
std::string document(const std::vector<std::string>& types)
{
    std::string array;
    for (std::size_t i = 0; i < types.size(); ++i) {
        array += (i ? "," : "") + types[i];
    }
    return R"({"moduleTypes":[)" + array + "]}";
}

// These failures concern the document as a whole: no manager comes back, not even one holding the
// types that could have been read.
TEST(DocumentParser, RejectsUnusableDocumentsWithTheirMessage)
{
    struct Case {
        std::string text;
        std::string err;
    };
    const std::string notJson = "Couldn't parse json document\n";
    const std::string noTypes = "moduleTypes not present in root of document\n";
    // A prefix, completed by a position in the array. For a using b and b using a, the walk goes
    // from 0 to 1 and meets 0 again while it is still open, so 1 is reported first and 0 after it.
    // A type that merely leads into a ring is reported too: with a using b, b using c and c using
    // b, the lines name 2, 1 and 0.
    const std::string loop = "Error traversing topologically loop at ";
    // A bare number, string, true or null counts as no JSON document, though each is valid JSON,
    // while an array as the root gets as far as the search for moduleTypes. The number 1e400 is
    // refused because it does not fit a double. A null moduleTypes is treated as absent, but an
    // object or a string there gets the message about arrays.
    const std::vector<Case> cases = {
        {"", notJson},
        {"  \n", notJson},
        {"1", notJson},
        {R"("moduleTypes")", notJson},
        {"null", notJson},
        {"true", notJson},
        {R"({"moduleTypes":[]} x)", notJson},
        {R"({"moduleTypes":[]}{})", notJson},
        {R"({"moduleTypes":[1,]})", notJson},
        {R"({"moduleTypes":[1e400]})", notJson},
        {R"({"moduleTypes":)", notJson},
        {"[1, 2]", noTypes},
        {"[]", noTypes},
        {"{}", noTypes},
        {R"({"moduletypes":[]})", noTypes},
        {R"({"moduleTypes":null})", noTypes},
        {R"({"moduleTypes":{}})", "Tried to parse an array that wasn't an array.\n"},
        {R"({"moduleTypes":"a"})", "Tried to parse an array that wasn't an array.\n"},
        {document({typeUsing("a", {"add1", "fmb2"})}), "Unknown module type: fmb2\n"},
        // The unknown type is found before any type is parsed, even one that
        // would fail, and before any cycle.
        {document({typeUsing("a", {"a"}), R"({"name":"b","inputs":3,"modules":[{"name":"m","type":"Add1"}]})"}),
         "Unknown module type: Add1\n"},
        {document({typeUsing("a", {"b"}), typeUsing("b", {"a"})}),
         loop + "1\n" + loop + "0\nError parsing module types\n"},
        {document({typeUsing("a", {"a"})}), loop + "0\nError parsing module types\n"},
        {document({typeUsing("a", {"b"}), typeUsing("b", {"c"}), typeUsing("c", {"b"})}),
         loop + "2\n" + loop + "1\n" + loop + "0\nError parsing module types\n"},
        // Types registered before the cycle is found are dropped with it.
        {document({typeUsing("a", {"add1"}), typeUsing("b", {"c"}), typeUsing("c", {"b"})}),
         loop + "2\n" + loop + "1\nError parsing module types\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result result = parse(c.text);
        EXPECT_FALSE(result.manager);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.primary, "-");
    }
}

// An empty array is a valid document, unlike a missing one, and a root member the reader does not
// know is passed over without a message.
TEST(DocumentParser, EmptyTypeArrayGivesOnlyTheBuiltins)
{
    const Result result = parse(R"({"moduleTypes":[], "other": {"ignored": true}})");
    ASSERT_TRUE(result.manager);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE((*result.manager)->getUserTypes().empty());
    EXPECT_NE((*result.manager)->getBuiltinType("scale4"), nullptr);
    EXPECT_EQ(result.primary, "-");
}

// RapidJSON stops at a NUL byte as at the end of the text; the reader does not.
TEST(DocumentParser, ValueMustTakeTheWholeTextButForWhiteSpace)
{
    // This text is 30 bytes long, so value.size() is the offset of the first byte behind the
    // value.
    const std::string value = R"({"moduleTypes":[{"name":"t"}]})";
    // Built by count, because a string made from the literal "\0" would end at the NUL and be
    // empty.
    const std::string nul(1, '\0');
    struct Case {
        std::string text;
        optional<std::size_t> errorOffset; // nothing: the document is read
    };
    // The expected offset is that of the first byte that may not stand there, after any white
    // space: two blanks and a NUL behind the 30 bytes give 32, and a line break followed by {}
    // gives 31. Inside the value it is the place of the NUL itself: 26 within the name and 15
    // after the colon.
    const std::vector<Case> cases = {
        {value + " \n\t\r ", nullopt},
        {value + nul + "not json", value.size()},
        {value + nul, value.size()},
        {value + "  " + nul + "  ", value.size() + 2},
        {value + "\n{}", value.size() + 1},
        {value + "\f", value.size()}, // not JSON's white space
        {nul + value, 0},
        {R"({"moduleTypes":[{"name":"t)" + nul + R"("}]})", 26},
        {R"({"moduleTypes":)" + nul + "[]}", 15},
    };
    for (const Case& c : cases) {
        // PrintToString writes control bytes as escapes, so a NUL or form feed can be seen in the
        // trace of a failed case.
        SCOPED_TRACE(testing::PrintToString(c.text));
        DiagnosticList diagnostics;
        DocumentParser parser(diagnostics);
        const optional<std::unique_ptr<TypeManager>> manager = parser.parseDocument(c.text);
        if (!c.errorOffset) {
            ASSERT_TRUE(manager);
            EXPECT_EQ(userTypeNames(**manager), std::vector<std::string>{"t"});
            EXPECT_TRUE(diagnostics.get().empty());
            continue;
        }
        EXPECT_FALSE(manager);
        // The size and the position are asserted, not just expected, since the lines after them
        // index the list and dereference the optional.
        ASSERT_EQ(diagnostics.get().size(), 1u);
        EXPECT_EQ(diagnostics.get()[0].text, "Couldn't parse json document\n");
        ASSERT_TRUE(diagnostics.get()[0].position);
        EXPECT_EQ(diagnostics.get()[0].position->offset, *c.errorOffset);
    }
}

// Editors on some systems start a UTF-8 text with a byte-order mark.
TEST(DocumentParser, SkipsAByteOrderMarkAndCountsColumnsAfterIt)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string value = R"({"moduleTypes":[{"name":"t"}]})";
    for (const std::string& text : {bom + value, bom + " \n" + value + "\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        DiagnosticList diagnostics;
        // The parser is a temporary that is gone after this statement, so the checks below use the
        // manager without its parser.
        const optional<std::unique_ptr<TypeManager>> manager = DocumentParser(diagnostics).parseDocument(text);
        ASSERT_TRUE(manager);
        EXPECT_EQ(userTypeNames(**manager), std::vector<std::string>{"t"});
        EXPECT_TRUE(diagnostics.get().empty());
    }
    struct Case {
        std::string text;
        std::size_t line;
        std::size_t column;
    };
    // The same places as without the mark; only the offset counts its bytes.
    const std::vector<Case> errors = {
        {"{\"moduleTypes\":x}", 1, 16},
        {"{\n  \"moduleTypes\": [1,]}", 2, 21},
        {"", 1, 1},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Filled in the round without the mark and compared in the round with it, so the empty
        // prefix has to come first in the loop below. For the second case the offset is 22 without
        // the mark and 25 with it.
        optional<std::size_t> plainOffset;
        for (const std::string& prefix : {std::string(), bom}) {
            DiagnosticList diagnostics;
            EXPECT_FALSE(DocumentParser(diagnostics).parseDocument(prefix + c.text));
            ASSERT_EQ(diagnostics.get().size(), 1u);
            EXPECT_EQ(diagnostics.get()[0].text, "Couldn't parse json document\n");
            ASSERT_TRUE(diagnostics.get()[0].position);
            const TextPosition& position = *diagnostics.get()[0].position;
            EXPECT_EQ(position.line, c.line);
            EXPECT_EQ(position.column, c.column);
            if (plainOffset) {
                EXPECT_EQ(position.offset, *plainOffset + bom.size());
            }
            plainOffset = position.offset;
        }
    }
    // Only one whole mark is skipped.
    for (const std::string& text : {"\xEF\xBB" + value, bom + bom + value}) {
        SCOPED_TRACE(testing::PrintToString(text));
        DiagnosticList diagnostics;
        EXPECT_FALSE(DocumentParser(diagnostics).parseDocument(text));
        ASSERT_EQ(diagnostics.get().size(), 1u);
        ASSERT_TRUE(diagnostics.get()[0].position);
        // Part of a mark is ordinary text, so the error lies at its first byte. Of two marks the
        // first is skipped and the second is the error, still in column 1 because the skipped
        // bytes do not count.
        EXPECT_EQ(diagnostics.get()[0].position->column, 1u);
    }
}

// The order matters because a module needs its type to exist when it is built, so a used type has
// to be registered before its user, wherever the two stand in the array.
TEST(DocumentParser, RegistersEachTypeOnceAfterTheTypesItUses)
{
    struct Case {
        std::vector<std::string> types;
        std::vector<std::string> order;
        std::string primary;
    };
    // In the case with four types the walk starts at a and takes its modules in turn: c is
    // complete at once, b first needs d, and a comes last, which gives c, d, b, a. A type used by
    // two modules is still registered once.
    const std::vector<Case> cases = {
        {{typeUsing("a", {"b"}), typeUsing("b", {})}, {"b", "a"}, "a"},
        {{typeUsing("a", {}), typeUsing("b", {"a"})}, {"a", "b"}, "a"},
        {{typeUsing("a", {"b", "b", "add1"}), typeUsing("b", {})}, {"b", "a"}, "a"},
        // Dependencies are followed in module order, depth first.
        {{typeUsing("a", {"c", "b"}), typeUsing("b", {"d"}), typeUsing("c", {}), typeUsing("d", {})},
         {"c", "d", "b", "a"},
         "a"},
        {{typeUsing("a", {}), typeUsing("b", {"c"}), typeUsing("c", {"a"})}, {"a", "c", "b"}, "a"},
        // Document types named like the boundary modules are used like others.
        {{typeUsing("a", {"outputs", "inputs"}), typeUsing("inputs", {}), typeUsing("outputs", {})},
         {"outputs", "inputs", "a"},
         "a"},
    };
    for (const Case& c : cases) {
        const std::string text = document(c.types);
        SCOPED_TRACE(text);
        const Result result = parse(text);
        ASSERT_TRUE(result.manager);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(userTypeNames(**result.manager), c.order);
        EXPECT_EQ(result.primary, c.primary);
    }
}

// Here the document itself is sound and a type in it is not: the manager comes back with the types
// that could be read, and the messages name the others.
TEST(DocumentParser, FailedTypeDoesNotStopTheOthers)
{
    // The signal type "x" does not start with a number, so this type fails while its inputs are
    // read.
    const std::string badInput = R"({"name":"bad","inputs":[{"name":"p","type":"x"}]})";
    struct Case {
        std::vector<std::string> types;
        std::vector<std::string> order;
        std::string err;
        std::string primary;
    };
    // "Error parsing signal type" ends without a line break, so the closing line runs on directly
    // behind it. A used type is read first, which is why position 1 can be reported before
    // position 0. A type named like the built-in mix is read without error and refused when it is
    // added, so its messages carry no position. When the type at position 0 fails, there is no
    // primary type; the next good one does not take its place.
    const std::vector<Case> cases = {
        {{badInput, typeUsing("good", {})},
         {"good"},
         "Couldn't parse signal type\nError parsing signal typeError parsing module type 0\n",
         "-"},
        // A type using a failed type fails in its turn.
        {{typeUsing("user", {"bad"}), badInput, typeUsing("good", {})},
         {"good"},
         "Couldn't parse signal type\nError parsing signal typeError parsing module type 1\n"
         "Unknown type: bad\nCouldn't parse Module\nError parsing module type 0\n",
         "-"},
        {{typeUsing("mix", {}), typeUsing("good", {})},
         {"good"},
         "Type already exists\nCouldn't add type to typeManager.\n",
         "-"},
        // Of two types with one name, modules use the later one; the earlier
        // one is registered first and takes the name.
        {{typeUsing("a", {}), typeUsing("a", {"add1"}), typeUsing("user", {"a"})},
         {"a", "user"},
         "Type already exists\nCouldn't add type to typeManager.\n",
         "a"},
        {{"5", typeUsing("good", {})}, {"good"}, "Module missing required field \"name\"\nError parsing module type 0\n",
         "-"},
        // A failed type of the document still hides the later built-in of
        // its name: the modules meant the document's type.
        {{typeUsing("user", {"add3"}), R"({"name":"add3","inputs":[{"name":"p","type":"x"}]})", typeUsing("good", {})},
         {"good"},
         "Couldn't parse signal type\nError parsing signal typeError parsing module type 1\n"
         "Unknown type: add3\nCouldn't parse Module\nError parsing module type 0\n",
         "-"},
    };
    for (const Case& c : cases) {
        const std::string text = document(c.types);
        SCOPED_TRACE(text);
        const Result result = parse(text);
        ASSERT_TRUE(result.manager);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(userTypeNames(**result.manager), c.order);
        EXPECT_EQ(result.primary, c.primary);
    }
}

// A later built-in yields its name to a type of the document, which the
// modules then use and which is read before them; without one, modules get
// the built-in.
TEST(DocumentParser, ADocumentTypeHidesALaterBuiltinOfItsName)
{
    const Result hidden = parse(document({typeUsing("a", {"add3"}), typeUsing("add3", {})}));
    ASSERT_TRUE(hidden.manager);
    EXPECT_EQ(hidden.err, "");
    const TypeManager& types = **hidden.manager;
    EXPECT_EQ(userTypeNames(types), (std::vector<std::string>{"add3", "a"}));
    const Module* module = types.getUserType("a")->getGraph()->getModule("m0");
    ASSERT_NE(module, nullptr);
    // Compared by address, because the built-in and the document's type share the name and a
    // comparison of names could not tell them apart.
    EXPECT_EQ(&module->getType(), types.getUserType("add3"));
    EXPECT_FALSE(module->getType().getBuiltin());

    // The same user type without a definition of add3 in the document, so the name now reaches the
    // built-in.
    const Result builtin = parse(document({typeUsing("a", {"add3"})}));
    ASSERT_TRUE(builtin.manager);
    EXPECT_EQ(builtin.err, "");
    const Module* plain = (*builtin.manager)->getUserType("a")->getGraph()->getModule("m0");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getType().getBuiltin(), BuiltinType::Add3);
}

// Uses a parser of its own instead of parse(), because the pointer itself is compared and the same
// parser then reads a second document.
TEST(DocumentParser, PrimaryTypeIsTheOneFromPositionZero)
{
    DocumentParser parser(stderrSink());
    auto manager = parser.parseDocument(document({typeUsing("terrain", {"hill"}), typeUsing("hill", {})}));
    ASSERT_TRUE(manager);
    EXPECT_EQ(parser.getPrimaryType(), (*manager)->getUserType("terrain"));
    // The used type is registered first, so the front of the list is not the primary type;
    // position in the document decides.
    EXPECT_EQ((*manager)->getUserTypes().front()->getName(), "hill");

    StderrCapture capture;
    // A refused document has to reset the primary type. Otherwise the parser would go on handing
    // out a type of the document before.
    EXPECT_FALSE(parser.parseDocument("{}"));
    EXPECT_EQ(parser.getPrimaryType(), nullptr);
}

TEST(DocumentParser, DeepNestingNeitherCrashesNorOverflows)
{
    // A reader that calls itself once per level would need a million stack frames, far more than a
    // usual thread stack holds.
    const int depth = 1000000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    // The member is not used, but the reader still has to get through its whole value to reach
    // moduleTypes behind it.
    const Result valid = parse(R"({"skipped":)" + nested + R"(,"moduleTypes":[]})");
    ASSERT_TRUE(valid.manager);
    EXPECT_EQ(valid.err, "");

    // The first text is valid JSON without moduleTypes, the second ends with its brackets open,
    // and the third has a brace where a key must stand. Each is refused, and the message is left
    // unchecked.
    for (const std::string& text : {nested, std::string(depth, '['), R"({"moduleTypes":)" + std::string(depth, '{')}) {
        const Result result = parse(text);
        EXPECT_FALSE(result.manager);
    }
    // Deep values where the reader looks for objects are just wrong members.
    const Result deepModules = parse(document({R"({"name":"t","modules":[)" + nested + "]}"}));
    // The deep array stands in the place of one module, so the failure stays with that type and
    // the manager is still returned.
    ASSERT_TRUE(deepModules.manager);
    EXPECT_EQ(deepModules.err, "Couldn't parse Module\nError parsing module type 0\n");
}

TEST(DocumentParser, LongChainOfTypesEachUsingTheNext)
{
    // Type t0 uses t1, t1 uses t2 and so on, so the walk from position 0 has to go 10000 types
    // deep before it can register the first one, t9999. The registration order is therefore the
    // exact reverse of the document's.
    const int count = 10000;
    std::vector<std::string> types;
    for (int i = 0; i < count; ++i) {
        types.push_back(typeUsing("t" + std::to_string(i), i + 1 < count ? std::vector<std::string>{"t" + std::to_string(i + 1)}
                                                                           : std::vector<std::string>{}));
    }
    const Result result = parse(document(types));
    ASSERT_TRUE(result.manager);
    EXPECT_EQ(result.err, "");
    const auto& registered = (*result.manager)->getUserTypes();
    ASSERT_EQ(registered.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(registered.front()->getName(), "t" + std::to_string(count - 1));
    EXPECT_EQ(registered.back()->getName(), "t0");
    EXPECT_EQ(result.primary, "t0");

    // Closed into a ring, the whole chain is reported, innermost first.
    types.back() = typeUsing("t" + std::to_string(count - 1), {"t0"});
    const Result ring = parse(document(types));
    EXPECT_FALSE(ring.manager);
    // Calling rfind with position 0 can match just at the start, so a result of 0 means that the
    // text begins with this line.
    EXPECT_EQ(ring.err.rfind("Error traversing topologically loop at 9999\n", 0), 0u);
    EXPECT_NE(ring.err.find("loop at 0\nError parsing module types\n"), std::string::npos);
}

TEST(DocumentParser, ManyModulesInOneType)
{
    // Each module links by name to the one before it. Searching the list from the front for each
    // link would take about 100000 * 100000 / 2, or 5 billion, comparisons.
    const int count = 100000;
    std::string modules = R"({"name":"m0","type":"add1","inputs":{"lhs":1}})";
    for (int i = 1; i < count; ++i) {
        modules += R"(,{"name":"m)" + std::to_string(i) + R"(","type":"add1","inputs":{"lhs":"m)" +
                   std::to_string(i - 1) + R"(.result","rhs":0.5}})";
    }
    const std::string text = document({R"({"name":"long","modules":[)" + modules +
                                       R"(],"outputs":[{"name":"h","source":"m99999.result"}]})"});
    const Result result = parse(text);
    ASSERT_TRUE(result.manager);
    EXPECT_EQ(result.err, "");
    Graph* graph = (*result.manager)->getUserType("long")->getGraph();
    // The two extra modules are the boundary modules "inputs" and "outputs", which a graph has
    // without the document listing them.
    ASSERT_EQ(graph->getModuleCount(), static_cast<std::size_t>(count + 2));
    EXPECT_EQ(graph->getModule("m99999")->getInput("lhs")->getOutputLink(), graph->getModule("m99998")->getOutput("result"));
}

TEST(DocumentParser, ArbitraryBytesGiveAResultOrAMessage)
{
    // A valid document with an input, links, an array and a plain number as constants, an output
    // and a second type using the first, so that random edits can hit many different parts of the
    // reader.
    const std::string seed = document(
        {R"({"name":"t","inputs":[{"name":"pos","type":"2f"}],"modules":[{"name":"n","type":"fbm2",)"
         R"("inputs":{"pos":"inputs.pos","octaves":[6],"gain":0.5}}],"outputs":[{"name":"h","source":"n.result"}]})",
         typeUsing("u", {"t", "add1"})});
    // The punctuation, digits and letters of JSON's own tokens, so that a replaced byte has a fair
    // chance of giving text that still parses and reaches the later steps.
    const std::string alphabet = "{}[]:,\".0123456789eE-+ truefalsnul\\";
    // A fixed seed makes std::mt19937 give the same numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 10000; ++round) {
        // Each round starts again from the seed text, so damage does not pile up beyond the one to
        // four edits of the round.
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            const std::size_t at = random() % text.size();
            // `at` is below the size, so erase() and insert() accept it, and erase() stops at the
            // end when fewer bytes are left than asked for. Inserted bytes come from the full
            // range 0 to 255, which includes NUL and bytes that are not valid UTF-8.
            switch (random() % 3) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.insert(at, 1, static_cast<char>(random() % 256)); break;
            }
            // An erase can remove the last byte, and the next edit takes a remainder by the size,
            // which must not be zero.
            if (text.empty()) {
                text = "{";
            }
        }
        const Result result = parse(text);
        // One of the two is enough, and both may hold: a document with a failed type gives a
        // manager and a message. What must not happen is a refusal without a word.
        EXPECT_TRUE(result.manager || !result.err.empty()) << text;
    }
}

} // namespace
} // namespace orv
