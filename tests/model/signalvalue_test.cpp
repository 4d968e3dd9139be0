/*
 * Checks the small value types that describe a signal: a dimensionality and the float components
 * that go with it. Each way of building a value must give as many components as its type has
 * dimensions. Assignment keeps that true by refusing a source of another size.
 */
#include "model/signalvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace orv {
namespace {

TEST(SignalType, ConvertibleExactlyWhenDimensionalitiesAreEqual)
{
    EXPECT_TRUE(SignalType(2).isConvertibleTo(SignalType(2)));
    // There is no widening or narrowing: a scalar is not spread over three components, nor are
    // three reduced to one.
    EXPECT_FALSE(SignalType(1).isConvertibleTo(SignalType(3)));
    EXPECT_FALSE(SignalType(3).isConvertibleTo(SignalType(1)));
    EXPECT_TRUE(SignalType(4) == SignalType(4));
    EXPECT_TRUE(SignalType(4) != SignalType(1));
}

TEST(SignalType, CarriesAnyDimensionalityUnchanged)
{
    SignalType seven(7);
    SignalType copy = seven;
    EXPECT_EQ(copy.getDimensionality(), 7u);
    EXPECT_EQ(copy, SignalType(7));
    copy = SignalType(1);
    EXPECT_EQ(copy.getDimensionality(), 1u);
}

TEST(SignalValue, ConstructorsEstablishOneComponentPerDimension)
{
    const SignalValue zeros(SignalType(3));
    EXPECT_EQ(zeros.getSignalType(), SignalType(3));
    EXPECT_EQ(zeros.getComponents(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(SignalValue(SignalType(1)).getComponents().size(), 1u);

    const SignalValue scalar(2.5f);
    EXPECT_EQ(scalar.getSignalType(), SignalType(1));
    EXPECT_EQ(scalar[0], 2.5f);

    const SignalValue fromList(std::vector<float>{1.0f, -2.0f});
    EXPECT_EQ(fromList.getSignalType(), SignalType(2));
    EXPECT_EQ(fromList[1], -2.0f);

    // An empty list is accepted and gives dimensionality 0, so code that reads component 0 cannot
    // assume there is one.
    const SignalValue empty(std::vector<float>{});
    EXPECT_EQ(empty.getSignalType().getDimensionality(), 0u);
    EXPECT_TRUE(empty.getComponents().empty());
}

TEST(SignalValue, AssignmentCopiesComponentsAndKeepsType)
{
    SignalValue target(std::vector<float>{1.0f, 2.0f});
    const SignalValue source(std::vector<float>{3.0f, 4.0f});
    target = source;
    EXPECT_EQ(target.getComponents(), (std::vector<float>{3.0f, 4.0f}));
    EXPECT_EQ(target.getSignalType(), SignalType(2));

    const SignalValue copy(target);
    EXPECT_EQ(copy.getComponents(), target.getComponents());
}

// NaN does not compare equal even to itself, so the check asks isnan instead of comparing values.
TEST(SignalValue, KeepsNonFiniteComponents)
{
    const SignalValue value(std::vector<float>{NAN, INFINITY});
    EXPECT_TRUE(std::isnan(value[0]));
    EXPECT_TRUE(std::isinf(value[1]));
}

// A caller's mistake, refused with an exception and no change.
TEST(SignalValue, AssigningAnotherDimensionalityThrows)
{
    SignalValue target(std::vector<float>{1, 2});
    // The sizes differ, two against one. The checks below show that the target is untouched after
    // the exception, so a caller may catch it and go on using the value.
    EXPECT_THROW(target = SignalValue(1.0f), std::invalid_argument);
    EXPECT_EQ(target.getComponents(), (std::vector<float>{1, 2}));
    EXPECT_EQ(target.getSignalType(), SignalType(2));
}

} // namespace
} // namespace orv
