// Shaders that live beside others in one program: the library placed once, the
// names prefixed, the function named, the version line left to the host. Each
// combination is built into a whole fragment shader and handed to
// glslangValidator, for every target.

#include "support/glslcheck.h"
#include "support/programbuilder.h"
#include "support/runorv.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using orvtest::ProgramBuilder;
using orvtest::RunResult;
using orvtest::runOrv;

const std::string kHills = ORV_EXAMPLES "/hills.orv.json";
const std::string kTerrain = ORV_EXAMPLES "/terrain.orv.json";
const std::string kWarp = ORV_EXAMPLES "/warp.orv.json";
// Calls every part of the library that only some shaders have, one of them
// from a type of its own.
const std::string kCraters = ORV_EXAMPLES "/craters.orv.json";

const std::vector<std::string> kTargets = {"glsl", "glsl330", "glsl450", "es300"};

// The shader `orv` writes with these arguments; a failure stops the test.
std::string shaderOf(std::vector<std::string> arguments)
{
    const RunResult result = runOrv(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

std::vector<std::string> withTarget(const std::string& target, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"--target", target});
    return arguments;
}

// The default target has no version line of its own: the program gives one.
std::string programVersionFor(const std::string& target)
{
    return target == "glsl" ? "#version 330 core" : "";
}

// What a host that writes its own version line puts first.
std::string versionLineOf(const std::string& target)
{
    if (target == "glsl450")
        return "#version 450";
    return target == "es300" ? "#version 300 es" : "#version 330 core";
}

// Under OpenGL rules for every target, and Vulkan's too for glsl450.
void expectAccepted(const std::string& target, const std::string& program)
{
    std::vector<bool> rules = {false};
    if (target == "glsl450")
        rules.push_back(true);
    for (const bool vulkan : rules) {
        const orvtest::ShaderVerdict verdict = orvtest::validateFragmentPrograms({program}, vulkan).front();
        EXPECT_TRUE(verdict.accepted) << (vulkan ? "Vulkan rules\n" : "OpenGL rules\n") << verdict.log << program;
    }
}

// The host's own noise, as engines often carry it, with orv's signatures.
const std::string kHostNoise = "vec3 mod289(vec3 x) { return x - floor(x / 289.0) * 289.0; }\n"
                               "vec2 mod289(vec2 x) { return x - floor(x / 289.0) * 289.0; }\n"
                               "vec3 permute(vec3 x) { return mod289((x * 34.0 + 1.0) * x); }\n"
                               "float snoise(vec2 v, float seed) { return permute(vec3(v, seed)).x; }\n";

TEST(EnginePrograms, TwoShadersWithoutTheLibraryAndTheLibraryOnce)
{
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        const std::string library = shaderOf(withTarget(target, {"--library", "only"}));
        // One inlined, one with its type functions: the program defines each
        // name once.
        const std::string hills =
            shaderOf(withTarget(target, {"--library", "omit", "--no-version", "--emit", "functions", kHills}));
        const std::string terrain = shaderOf(withTarget(target, {"--library", "omit", "--no-version", kTerrain}));
        EXPECT_EQ(hills.find("snoise(vec2"), std::string::npos);
        const std::string program = ProgramBuilder(programVersionFor(target))
                                        .add(library)
                                        .addShader(hills, "landscape")
                                        .addShader(terrain, "terrain")
                                        .build();
        expectAccepted(target, program);
    }
}

TEST(EnginePrograms, TwoShadersWithPrefixesEachWithItsOwnLibrary)
{
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        // The same document twice: only the prefixes and the names keep the
        // libraries and the type functions apart.
        const std::string first = shaderOf(
            withTarget(target, {"--prefix", "a_", "--name", "hillsA", "--emit", "functions", kHills}));
        const std::string second = shaderOf(withTarget(
            target, {"--prefix", "b_", "--name", "hillsB", "--emit", "functions", "--no-version", kHills}));
        const std::string third = shaderOf(withTarget(target, {"--prefix", "w_", "--no-version", kWarp}));
        const std::string program = ProgramBuilder(programVersionFor(target))
                                        .addShader(first, "hillsA")
                                        .addShader(second, "hillsB")
                                        .addShader(third, "warped_terrain")
                                        .build();
        expectAccepted(target, program);
    }
}

TEST(EnginePrograms, PrefixedShaderBesideTheHostsOwnNoise)
{
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        const std::string prefixed =
            shaderOf(withTarget(target, {"--prefix", "orv_", "--no-version", "--emit", "functions", kHills}));
        const std::string host = target == "es300" ? "precision highp float;\n" + kHostNoise : kHostNoise;
        const std::string versionLine = versionLineOf(target);
        expectAccepted(target, ProgramBuilder(versionLine).add(host).addShader(prefixed, "landscape").build());
        // Without the prefix the same program is refused: the check sees the
        // collision it is there for.
        const std::string unprefixed = shaderOf(withTarget(target, {"--no-version", kHills}));
        const std::string clashing = ProgramBuilder(versionLine).add(host).addShader(unprefixed, "landscape").build();
        EXPECT_FALSE(orvtest::validateFragmentPrograms({clashing}).front().accepted);
    }
}

// Every name the prefix goes in front of, and nothing else: taking it away
// from exactly those names gives the unprefixed text.
TEST(EnginePrograms, PrefixedTextIsTheSameTextWithThePrefixedNames)
{
    const std::string names = "mod289|permute|snoise|fbm2d|ridgedmultifractal|hybridmultifractal|snoise3d|cellular2d|"
                              "billow2d|turbulence2d|warp2d|orv_id_fn\\d+";
    const std::regex prefixed(R"(\bzq_()" + names + R"()\b)");
    const std::regex unprefixedCall(R"((^|[^_A-Za-z0-9])()" + names + R"()\()");
    for (const std::string& target : kTargets) {
        for (const std::string emit : {"inline", "functions"}) {
            for (const std::string& document : {kHills, kTerrain, kWarp, std::string(ORV_EXAMPLES "/mountains.orv.json"),
                                                std::string(ORV_EXAMPLES "/ridges.orv.json"), kCraters}) {
                SCOPED_TRACE(target + " " + emit + " " + document);
                const std::string plain = shaderOf(withTarget(target, {"--emit", emit, document}));
                const std::string withPrefix = shaderOf(withTarget(target, {"--emit", emit, "--prefix", "zq_", document}));
                EXPECT_EQ(std::regex_replace(withPrefix, prefixed, "$1"), plain);
                // No call or definition is left without it.
                EXPECT_FALSE(std::regex_search(withPrefix, unprefixedCall));
                // The prefix stands nowhere else.
                std::size_t occurrences = 0;
                for (std::size_t at = withPrefix.find("zq_"); at != std::string::npos; at = withPrefix.find("zq_", at + 1))
                    ++occurrences;
                EXPECT_EQ(occurrences, static_cast<std::size_t>(std::distance(
                                           std::sregex_iterator(withPrefix.begin(), withPrefix.end(), prefixed),
                                           std::sregex_iterator())));
            }
        }
    }
}

TEST(EnginePrograms, LaterLibraryPartsOnlyWhereCalledAndOnceInTheWholeLibrary)
{
    const std::vector<std::string> laterNames = {"snoise3d(", "cellular2d(", "billow2d(", "turbulence2d(", "warp2d("};
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        // Each shader alone, prefixed, with its type functions.
        const std::string craters =
            shaderOf(withTarget(target, {"--prefix", "c_", "--emit", "functions", "--name", "craters", kCraters}));
        for (const std::string& name : laterNames)
            EXPECT_NE(craters.find("c_" + name), std::string::npos) << name;
        expectAccepted(target, ProgramBuilder(programVersionFor(target)).addShader(craters, "craters").build());
        // The whole library once for a shader that calls the later parts and
        // one that calls none of them.
        const std::string library = shaderOf(withTarget(target, {"--library", "only"}));
        const std::string hills = shaderOf(withTarget(target, {"--library", "omit", "--no-version", kHills}));
        const std::string omitted = shaderOf(withTarget(target, {"--library", "omit", "--no-version", kCraters}));
        expectAccepted(target, ProgramBuilder(programVersionFor(target))
                                   .add(library)
                                   .addShader(hills, "landscape")
                                   .addShader(omitted, "cratered_plains")
                                   .build());
        const std::string included = shaderOf(withTarget(target, {kHills}));
        for (const std::string& name : laterNames)
            EXPECT_EQ(included.find(name), std::string::npos) << name;
    }
}

TEST(EnginePrograms, NoVersionLeavesOutTheVersionLineAlone)
{
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{kTerrain}, {"--library", "only"}, {"--library", "omit", kHills}}) {
            std::string full = shaderOf(withTarget(target, arguments));
            std::vector<std::string> without = withTarget(target, arguments);
            without.push_back("--no-version");
            const std::string bare = shaderOf(without);
            if (target != "glsl") {
                ASSERT_EQ(full.rfind("#version", 0), 0u);
                full.erase(0, full.find('\n') + 1);
            }
            EXPECT_EQ(bare, full);
            EXPECT_EQ(bare.find("#version"), std::string::npos);
        }
    }
    EXPECT_EQ(shaderOf({"--target", "es300", "--no-version", kTerrain}).rfind("precision highp float;\n\n\n", 0), 0u);
}

// The library alone is what every included shader starts with.
TEST(EnginePrograms, LibraryPlacementsSplitTheIncludedText)
{
    for (const std::string& target : kTargets) {
        SCOPED_TRACE(target);
        for (const std::string prefix : {"", "t_"}) {
            const std::vector<std::string> naming =
                prefix.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--prefix", prefix};
            std::vector<std::string> only = withTarget(target, naming);
            only.insert(only.end(), {"--library", "only"});
            std::vector<std::string> omit = withTarget(target, naming);
            omit.insert(omit.end(), {"--library", "omit", "--no-version", kTerrain});
            std::vector<std::string> include = withTarget(target, naming);
            include.push_back(kTerrain);
            std::string omitted = shaderOf(omit);
            if (target == "es300")
                omitted.erase(0, std::string("precision highp float;\n").size());
            // The whole library: the parts that every shader has, as the
            // included text has them, then those that only the shaders
            // calling them have.
            const std::string whole = shaderOf(only);
            const std::string included = shaderOf(include);
            ASSERT_GE(included.size(), omitted.size());
            const std::string sharedParts = included.substr(0, included.size() - omitted.size());
            EXPECT_EQ(sharedParts + omitted, included);
            EXPECT_EQ(whole.substr(0, sharedParts.size()), sharedParts);
            for (const char* name : {"snoise3d", "cellular2d", "billow2d", "turbulence2d", "warp2d"}) {
                EXPECT_EQ(sharedParts.find(prefix + name + "("), std::string::npos) << name;
                EXPECT_NE(whole.find(prefix + name + "(", sharedParts.size()), std::string::npos) << name;
            }
        }
    }
    const orvtest::TempDirectory folder;
    const std::string path = folder.path() + "/noise.glsl";
    const RunResult written = runOrv({"--library", "only", "--target", "es300", "-o", path});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(orvtest::readText(path), shaderOf({"--target", "es300", "--library", "only"}));
}

TEST(EnginePrograms, NameNamesTheFunction)
{
    const std::string named = shaderOf({"--name", "groundHeight", "--emit", "functions", kHills});
    EXPECT_NE(named.find("\nvoid groundHeight(in vec2 pos_orv_id_0, out float height){\n"), std::string::npos);
    EXPECT_EQ(named.find("void landscape("), std::string::npos);
    std::string log;
    EXPECT_TRUE(orvtest::compilesAsFragmentShader(named, "groundHeight", &log)) << log;
}

} // namespace
