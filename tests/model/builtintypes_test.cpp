/*
 * Pins down the catalogue of built-in types that createBuiltinTypes() returns. One test turns
 * every type into a line of text and compares the list with a table written out by hand, so names,
 * descriptions, ports, defaults and order are all fixed. The next ties the position of a type in
 * that list to its identity and its definition row, and checks which names yield to a document's
 * own types. The others look at what the text cannot show: the kind of a type and its lack of a
 * graph, the exact floats behind some defaults, and that a second call builds objects of its own.
 */
#include "model/builtintypes.h"
#include "model/moduletype.h"
#include "model/typemanager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orv {
namespace {

// Joins the components with single spaces, so (0, 0) becomes "0 0". A stream prints six
// significant digits by default, which turns the float nearest to 0.7 into "0.7"; floats that
// differ only beyond those digits look the same here, so the test of the single precision numbers
// compares values instead of text.
std::string describeValue(const SignalValue& value)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < value.getComponents().size(); ++i) {
        text << (i ? " " : "") << value.getComponents()[i];
    }
    return text.str();
}

/// One line per type: name, description, inputs as name:dimension=default,
/// outputs as name:dimension.
std::string describe(const ModuleType& type)
{
    std::ostringstream text;
    text << type.getName() << " \"" << type.getDescription() << "\" (";
    // Empty before the first port and a comma after it, so that no list starts or ends with one.
    // For add1 the result is: add1 "result = lhs + rhs" (lhs:1=0, rhs:1=0) -> (result:1).
    const char* separator = "";
    for (const auto& input : type.getInputs()) {
        text << separator << input->getName() << ":" << input->getSignalType().getDimensionality() << "="
             << describeValue(input->getDefaultValue());
        separator = ", ";
    }
    text << ") -> (";
    // Reset, or the outputs would begin with the comma left over from the inputs.
    separator = "";
    for (const auto& output : type.getOutputs()) {
        text << separator << output->getName() << ":" << output->getSignalType().getDimensionality();
        separator = ", ";
    }
    text << ")";
    return text.str();
}

// The order counts, not only the content: a row's index is the index of the type in the catalogue,
// and the first 31 rows, constant1 to scale4, are the ones whose names stay reserved. A row put
// among them would shift that border. Literals without a comma between them join into one row, so
// a comma lost or added changes the number of rows. Defaults are not uniform across dimensions and
// have to be copied as they are: the factors of mul1 default to 1, those of mul2, mul3 and mul4 to
// 0.
const std::vector<std::string> expectedCatalogue = {
    "constant1 \"a constant value\" (value:1=0) -> (value:1)",
    "add1 \"result = lhs + rhs\" (lhs:1=0, rhs:1=0) -> (result:1)",
    "sub1 \"result = lhs - rhs\" (lhs:1=0, rhs:1=0) -> (result:1)",
    "mul1 \"result = lhs * rhs\" (lhs:1=1, rhs:1=1) -> (result:1)",
    "mod \"modulo operator. result = dividend mod divisor\" (dividend:1=0, divisor:1=1) -> (result:1)",
    "abs \"absolute value\" (source:1=0) -> (result:1)",
    "min \"minimum of two values\" (a:1=0, b:1=0) -> (result:1)",
    "max \"maximum of two values\" (a:1=0, b:1=0) -> (result:1)",
    "clamp \"clamp a value between two extremes\" (x:1=0, min:1=0, max:1=1) -> (result:1)",
    "step \"result = 0 for x < edge, otherwise result = 1\" (value:1=0, edge:1=0) -> (result:1)",
    "smoothstep \"Hermite interpolation between 0 and 1 when value is between minedge and maxedge\" "
    "(value:1=0, minedge:1=0, maxedge:1=1) -> (result:1)",
    "mix \"result = (1-a)*x + a*y\" (x:1=0, y:1=0, a:1=0) -> (result:1)",
    "constant2 \"a constant 2d vector value\" (value:2=0 0) -> (value:2)",
    "add2 \"result = lhs + rhs\" (lhs:2=0 0, rhs:2=0 0) -> (result:2)",
    "sub2 \"result = lhs - rhs\" (lhs:2=0 0, rhs:2=0 0) -> (result:2)",
    "mul2 \"result = lhs * rhs\" (lhs:2=0 0, rhs:2=0 0) -> (result:2)",
    "scale2 \"multiplies a 2D vector by a scalar. result = scalar * v\" (v:2=0 0, scalar:1=1) -> (result:2)",
    "demux2 \"demultiplexes a 2D vector to two 1D vectors\" (m:2=0 0) -> (x:1, y:1)",
    "mux2 \"multiplexes two 1D vectors into a 2D vector\" (x:1=0, y:1=0) -> (m:2)",
    "noise2 \"2D noise (implementation defined)\" (pos:2=0 0, seed:1=0) -> (result:1)",
    "fbm2 \"fractional brownian motion\" (pos:2=0 0, seed:1=0, octaves:1=10, lacunarity:1=2, gain:1=0.5) "
    "-> (result:1)",
    "ridgedmultifractal \"Specialized version of fBm to create a ridge-like landscape\" (pos:2=0 0, seed:1=0, "
    "octaves:1=10, lacunarity:1=2, h:1=1, offset:1=1, gain:1=2) -> (result:1)",
    "hybridmultifractal \"Specialized version of fBm to create a create a terrain with rough mountains and smooth "
    "valleys\" (pos:2=0 0, seed:1=0, octaves:1=10, lacunarity:1=2, h:1=0.25, offset:1=0.7) -> (result:1)",
    "constant3 \"a constant 3d vector value\" (value:3=0 0 0) -> (value:3)",
    "demux3 \"demultiplexes a 3D vector to three 1D vectors\" (m:3=0 0 0) -> (x:1, y:1, z:1)",
    "mux3 \"multiplexes three 1D vectors into a 3D vector\" (x:1=0, y:1=0, z:1=0) -> (m:3)",
    "scale3 \"multiplies a 3D vector by a scalar. result = scalar * v\" (v:3=0 0 0, scalar:1=1) -> (result:3)",
    "constant4 \"a constant 4d vector value\" (value:4=0 0 0 0) -> (value:4)",
    "demux4 \"demultiplexes a 4D vector to four 1D vectors\" (m:4=0 0 0 0) -> (x:1, y:1, z:1, w:1)",
    "mux4 \"multiplexes four 1D vectors into a 4D vector\" (x:1=0, y:1=0, z:1=0, w:1=0) -> (m:4)",
    "scale4 \"multiplies a 4D vector by a scalar. result = scalar * v\" (v:4=0 0 0 0, scalar:1=1) -> (result:4)",
    "add3 \"result = lhs + rhs\" (lhs:3=0 0 0, rhs:3=0 0 0) -> (result:3)",
    "sub3 \"result = lhs - rhs\" (lhs:3=0 0 0, rhs:3=0 0 0) -> (result:3)",
    "mul3 \"result = lhs * rhs\" (lhs:3=0 0 0, rhs:3=0 0 0) -> (result:3)",
    "add4 \"result = lhs + rhs\" (lhs:4=0 0 0 0, rhs:4=0 0 0 0) -> (result:4)",
    "sub4 \"result = lhs - rhs\" (lhs:4=0 0 0 0, rhs:4=0 0 0 0) -> (result:4)",
    "mul4 \"result = lhs * rhs\" (lhs:4=0 0 0 0, rhs:4=0 0 0 0) -> (result:4)",
    "div1 \"result = lhs / rhs, and 0 where rhs is 0\" (lhs:1=0, rhs:1=1) -> (result:1)",
    "div2 \"result = lhs / rhs per component, and 0 where rhs is 0\" (lhs:2=0 0, rhs:2=1 1) -> (result:2)",
    "div3 \"result = lhs / rhs per component, and 0 where rhs is 0\" (lhs:3=0 0 0, rhs:3=1 1 1) -> (result:3)",
    "div4 \"result = lhs / rhs per component, and 0 where rhs is 0\" (lhs:4=0 0 0 0, rhs:4=1 1 1 1) -> (result:4)",
    "pow \"result = sign(base) * abs(base)^exponent, and 0 where base is 0\" (base:1=0, exponent:1=1) -> (result:1)",
    "sqrt \"square root, and 0 for a negative source\" (source:1=0) -> (result:1)",
    "exp \"result = e^source\" (source:1=0) -> (result:1)",
    "log \"natural logarithm, a source below 1.17549435e-38 (0, negatives) taken as 1.17549435e-38\" (source:1=0) "
    "-> (result:1)",
    "sin \"sine of an angle in radians\" (source:1=0) -> (result:1)",
    "cos \"cosine of an angle in radians\" (source:1=0) -> (result:1)",
    "floor \"the largest integer not above source\" (source:1=0) -> (result:1)",
    "ceil \"the smallest integer not below source\" (source:1=0) -> (result:1)",
    "fract \"result = source - floor(source)\" (source:1=0) -> (result:1)",
    "sign \"-1, 0 or 1 for a negative, zero or positive source\" (source:1=0) -> (result:1)",
    "negate \"result = -source\" (source:1=0) -> (result:1)",
    "length2 \"the length of a 2D vector\" (v:2=0 0) -> (result:1)",
    "distance2 \"the distance between two 2D points\" (a:2=0 0, b:2=0 0) -> (result:1)",
    "dot2 \"dot product of two 2D vectors\" (a:2=0 0, b:2=0 0) -> (result:1)",
    "normalize2 \"v scaled to length 1, and (0, 0) for the zero vector\" (v:2=0 0) -> (result:2)",
    "rotate2 \"v rotated counter-clockwise by angle, in radians\" (v:2=0 0, angle:1=0) -> (result:2)",
    "length3 \"the length of a 3D vector\" (v:3=0 0 0) -> (result:1)",
    "dot3 \"dot product of two 3D vectors\" (a:3=0 0 0, b:3=0 0 0) -> (result:1)",
    "terrace \"value in flat levels 1/steps apart, each rising smoothly to the next over the last smoothness (0..1) "
    "of it\" (value:1=0, steps:1=4, smoothness:1=0) -> (result:1)",
    "remap \"value mapped linearly from [inmin, inmax] to [outmin, outmax], not clamped; outmin when inmin = inmax\" "
    "(value:1=0, inmin:1=0, inmax:1=1, outmin:1=0, outmax:1=1) -> (result:1)",
    "bias \"Schlick's bias curve over 0..1: value and bias clamped to 0..1, result 0.5 -> bias\" (value:1=0, "
    "bias:1=0.5) -> (result:1)",
    "gain \"Perlin's gain over Schlick's bias, 0..1 to 0..1: an S-curve for gain above 0.5\" (value:1=0, "
    "gain:1=0.5) -> (result:1)",
    "cellular2 \"Worley noise: f1 and f2 are the distances to the nearest and second nearest feature point, one per "
    "unit cell at its centre moved by up to jitter/2 on each axis (0: a regular grid)\" (pos:2=0 0, seed:1=0, "
    "jitter:1=1) -> (f1:1, f2:1)",
    "noise3 \"3D simplex noise\" (pos:3=0 0 0, seed:1=0) -> (result:1)",
    "billow2 \"fractional brownian motion of 2|noise| - 1 per octave: billowy, rounded hills\" (pos:2=0 0, "
    "seed:1=0, octaves:1=10, lacunarity:1=2, gain:1=0.5) -> (result:1)",
    "turbulence2 \"fractional brownian motion of |noise| per octave: sharp creases\" (pos:2=0 0, seed:1=0, "
    "octaves:1=10, lacunarity:1=2, gain:1=0.5) -> (result:1)",
    "warp2 \"domain warp: result = pos + amount * (fbm(pos, seed), fbm(pos + (5.2, 1.3), seed + 1)), the fbm of "
    "fbm2\" (pos:2=0 0, seed:1=0, amount:1=1, octaves:1=10, lacunarity:1=2, gain:1=0.5) -> (result:2)",
    "erodedfbm2 \"fractional brownian motion whose octaves are damped where the earlier ones are steep: per octave, "
    "slope += the noise's gradient, result += amplitude * noise / (1 + max(strength, 0) * dot(slope, slope)); "
    "eroded-looking ridges and valleys\" (pos:2=0 0, seed:1=0, octaves:1=10, lacunarity:1=2, gain:1=0.5, "
    "strength:1=1) -> (result:1)",
};

// The 31 built-ins of the first catalogue, whose names no document type may
// take; those after them yield their names to a document's own types.
constexpr std::size_t kOriginalBuiltins = 31;

// Comparing the whole vectors catches a missing, extra or moved type as well as a changed one;
// looking up each expected name would not notice an extra type or a new order.
TEST(BuiltinTypes, CatalogueHasExactlyTheTypesPortsAndDefaultsInOrder)
{
    const auto types = createBuiltinTypes();
    std::vector<std::string> described;
    for (const auto& type : types) {
        described.push_back(describe(*type));
    }
    EXPECT_EQ(described, expectedCatalogue);
}

TEST(BuiltinTypes, EachTypeKnowsItsIdentityAndItsRow)
{
    const auto types = createBuiltinTypes();
    ASSERT_EQ(types.size(), kBuiltinTypeCount);
    for (std::size_t index = 0; index < types.size(); ++index) {
        const ModuleType& type = *types[index];
        SCOPED_TRACE(type.getName());
        // getBuiltin() may come back empty, as it does for some types at the end of this test, and
        // the lines below dereference it; the ASSERT ends the test before that.
        ASSERT_TRUE(type.getBuiltin());
        // The identity has to convert to the same number as the position, so that builtinIndex()
        // can serve as an index into the list.
        EXPECT_EQ(builtinIndex(*type.getBuiltin()), index);
        const BuiltinDefinition& definition = getBuiltinDefinition(*type.getBuiltin());
        EXPECT_EQ(type.getName(), definition.name);
        // Compares addresses: the search by name must return the very row the identity leads to,
        // not an equal copy.
        EXPECT_EQ(findBuiltinDefinition(type.getName()), &definition);
        // Index 30 (scale4) must not yield and index 31 (add3) must, since counting starts at 0.
        EXPECT_EQ(yieldsToUserType(definition.identity), index >= kOriginalBuiltins);
    }
    // Names are matched whole and with case: there is no add5 although add4 exists, and Add3 is
    // not add3.
    EXPECT_EQ(findBuiltinDefinition("add5"), nullptr);
    EXPECT_EQ(findBuiltinDefinition("Add3"), nullptr);
    // A primitive type made by hand under a built-in's name is that built-in;
    // other types have no identity, whatever their name.
    EXPECT_EQ(ModuleType("add1", ModuleType::Kind::Primitive).getBuiltin(), BuiltinType::Add1);
    // Shows that the primitive kind is not enough without a name from the catalogue; the two lines
    // after it show the reverse, the name add3 without the primitive kind.
    EXPECT_FALSE(ModuleType("add5", ModuleType::Kind::Primitive).getBuiltin());
    EXPECT_FALSE(ModuleType("add3", "").getBuiltin());
    EXPECT_FALSE(ModuleType("add3", ModuleType::Kind::GraphInputs).getBuiltin());
}

TEST(BuiltinTypes, EveryTypeIsPrimitiveWithConsistentDefaults)
{
    for (const auto& type : createBuiltinTypes()) {
        SCOPED_TRACE(type->getName());
        EXPECT_EQ(type->getKind(), ModuleType::Kind::Primitive);
        EXPECT_EQ(type->getGraph(), nullptr);
        for (const auto& input : type->getInputs()) {
            // The signal type carries the dimension, so v of scale3 needs a default of three
            // components and its scalar one of a single component.
            EXPECT_EQ(input->getDefaultValue().getSignalType(), input->getSignalType());
        }
    }
}

TEST(BuiltinTypes, DefaultsAreTheSinglePrecisionNumbers)
{
    // The built-in types are looked up only after initBuiltinTypes(). The type and port names used
    // below must exist, because the results are dereferenced directly.
    TypeManager manager;
    manager.initBuiltinTypes();
    // 0.7 is not exact in binary: the default is the float nearest to it.
    EXPECT_EQ(manager.getBuiltinType("hybridmultifractal")->getInput("offset")->getDefaultValue()[0], 0.7f);
    EXPECT_EQ(manager.getBuiltinType("fbm2")->getInput("octaves")->getDefaultValue().getComponents(),
              std::vector<float>{10.0f});
    // The parentheses matter: they make three components of 0, while braces would make a list of
    // the two values 3 and 0.
    EXPECT_EQ(manager.getBuiltinType("scale3")->getInput("v")->getDefaultValue().getComponents(),
              std::vector<float>(3, 0.0f));
}

TEST(BuiltinTypes, EachCallBuildsFreshTypes)
{
    // Both lists are alive at once, so two equal addresses could only mean a shared object; had
    // the first list been destroyed, its memory might have been used again for the second.
    const auto first = createBuiltinTypes();
    const auto second = createBuiltinTypes();
    ASSERT_EQ(first.size(), kBuiltinTypeCount);
    ASSERT_EQ(second.size(), kBuiltinTypeCount);
    EXPECT_NE(first[0].get(), second[0].get());
}

} // namespace
} // namespace orv
