// Terrain::describe: the compiled type in the plain values of the installed
// headers.
#include "orv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orv;

// Reads `text` and expects no diagnostics at all. That check does not stop the test, and the
// result may be null, so callers assert it before use.
std::unique_ptr<Terrain> readTerrain(const std::string& text, const std::string& typeName = "")
{
    CompileOptions options;
    options.typeName = typeName;
    DiagnosticList diagnostics;
    std::unique_ptr<Terrain> terrain = Terrain::read(text, options, diagnostics);
    EXPECT_TRUE(diagnostics.get().empty());
    return terrain;
}

// The second type's inputs differ in width (2, 1 and 4 components), and `gain` and `tint` feed
// nothing inside, so a description that left out unused inputs would show. Its output `where`
// comes straight from an input, not from a module.
const std::string twoTypes = R"({"moduleTypes": [
    {"name": "first", "inputs": [{"name": "pos", "type": "2f"}], "outputs": [{"name": "h", "source": "n.result"}],
     "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]},
    {"name": "second",
     "inputs": [{"name": "pos", "type": "2f"}, {"name": "gain", "type": "1f"}, {"name": "tint", "type": "4f"}],
     "outputs": [{"name": "height", "source": "n.result"}, {"name": "where", "source": "inputs.pos"}],
     "modules": [{"name": "n", "type": "noise2", "inputs": {"pos": "inputs.pos"}}]}]})";

TEST(TerrainDescription, ListsTheChosenTypesPortsInOrder)
{
    const std::unique_ptr<Terrain> terrain = readTerrain(twoTypes, "second");
    ASSERT_TRUE(terrain);
    const TypeDescription description = terrain->describe();
    EXPECT_EQ(description.name, "second");
    // An assertion, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(description.inputs.size(), 3u);
    EXPECT_EQ(description.inputs[0].name, "pos");
    EXPECT_EQ(description.inputs[0].components, 2u);
    // The document gives no defaults, so one zero per component is expected.
    EXPECT_EQ(description.inputs[0].defaultValue, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(description.inputs[1].name, "gain");
    EXPECT_EQ(description.inputs[1].components, 1u);
    EXPECT_EQ(description.inputs[1].defaultValue, (std::vector<float>{0.0f}));
    EXPECT_EQ(description.inputs[2].name, "tint");
    EXPECT_EQ(description.inputs[2].components, 4u);
    // For `tint` only the length of the default is checked, not its values.
    EXPECT_EQ(description.inputs[2].defaultValue.size(), 4u);
    ASSERT_EQ(description.outputs.size(), 2u);
    EXPECT_EQ(description.outputs[0].name, "height");
    EXPECT_EQ(description.outputs[0].components, 1u);
    // An output's number of components is that of its source; it has no default.
    EXPECT_EQ(description.outputs[1].name, "where");
    EXPECT_EQ(description.outputs[1].components, 2u);
    EXPECT_TRUE(description.outputs[1].defaultValue.empty());
}

// An empty type name selects the first type in the document.
TEST(TerrainDescription, DescribesTheFirstTypeByDefaultAndATypeWithoutPorts)
{
    const std::unique_ptr<Terrain> first = readTerrain(twoTypes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->describe().name, "first");
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(first->describe().outputs.at(0).name, "h");

    // A type with nothing but a name must still read without diagnostics, its absent port lists
    // counting as empty.
    const std::unique_ptr<Terrain> bare = readTerrain(R"({"moduleTypes": [{"name": "t"}]})");
    ASSERT_TRUE(bare);
    const TypeDescription description = bare->describe();
    EXPECT_EQ(description.name, "t");
    EXPECT_TRUE(description.inputs.empty());
    EXPECT_TRUE(description.outputs.empty());
}

} // namespace
