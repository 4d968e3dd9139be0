/*
 * Exercises a manager that holds built-in types and user types in separate collections and
 * resolves names across both. Built-ins appear when initBuiltinTypes runs, so that call's position
 * relative to addUserType decides which names are taken. Tests add types through addUserType or
 * createUserType, then look them up by name, compare the returned raw pointers, and read the list
 * back in order. Refusals show up as a false or null result plus text in a ReportText sink, while
 * signals announce additions and destruction. Types are renamed directly through their own
 * setName, and the manager's lookups must follow.
 */
#include "model/moduletype.h"
#include "model/typemanager.h"

#include "codegen/reporttext.h"
#include "codegen/stderrcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orv {
namespace {

using orvtest::StderrCapture;

std::unique_ptr<ModuleType> composite(const std::string& name)
{
    return std::make_unique<ModuleType>(name, "");
}

// Returns the names in list order, so comparisons with it check the order of addition as well as
// the content.
std::vector<std::string> userTypeNames(const TypeManager& manager)
{
    std::vector<std::string> names;
    for (const auto& type : manager.getUserTypes()) {
        names.push_back(type->getName());
    }
    return names;
}

TEST(TypeManager, LookupsFindBuiltinsOnlyAfterInitialisationAndMatchExactly)
{
    TypeManager manager;
    EXPECT_EQ(manager.getBuiltinType("add1"), nullptr);
    EXPECT_EQ(manager.getType("add1"), nullptr);
    EXPECT_EQ(manager.m_userData, nullptr);

    manager.initBuiltinTypes();
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_NE(manager.getBuiltinType("add1"), nullptr);
    EXPECT_EQ(manager.getBuiltinType("add1")->getName(), "add1");
    EXPECT_EQ(manager.getType("scale4"), manager.getBuiltinType("scale4"));
    // Matching is exact: a different case, an unknown number and a trailing space each give null.
    EXPECT_EQ(manager.getType("Add1"), nullptr);
    EXPECT_EQ(manager.getType("add5"), nullptr);
    EXPECT_EQ(manager.getType("add1 "), nullptr);
    // Built-ins stay out of the user collection, both by name and in the list.
    EXPECT_EQ(manager.getUserType("add1"), nullptr);
    EXPECT_TRUE(manager.getUserTypes().empty());
}

// A later built-in yields its name to a user type, so that a document that
// had a type of that name before the built-in came keeps its meaning; an
// original built-in never does.
TEST(TypeManager, AUserTypeHidesALaterBuiltinOfItsNameOnly)
{
    orvtest::ReportText reports;
    TypeManager manager(reports);
    manager.initBuiltinTypes();
    ModuleType* builtin = manager.getBuiltinType("add3");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->getBuiltin(), BuiltinType::Add3);
    EXPECT_EQ(manager.getType("add3"), builtin);

    auto mine = composite("add3");
    // The raw pointer is taken before the move, since a successful add hands ownership to the
    // manager.
    ModuleType* user = mine.get();
    EXPECT_TRUE(manager.addUserType(std::move(mine)));
    EXPECT_EQ(manager.getType("add3"), user);
    EXPECT_EQ(manager.getUserType("add3"), user);
    // The built-in is hidden from getType but can still be reached through getBuiltinType.
    EXPECT_EQ(manager.getBuiltinType("add3"), builtin);
    EXPECT_EQ(reports.text(), "");

    // The name is now the user type's; an original built-in's never is.
    EXPECT_FALSE(manager.addUserType(composite("add3")));
    EXPECT_FALSE(manager.addUserType(composite("scale3")));
    EXPECT_EQ(reports.text(), "Type already exists\nType already exists\n");
    EXPECT_EQ(manager.getType("scale3"), manager.getBuiltinType("scale3"));
}

TEST(TypeManager, UserTypeAddedBeforeTheCatalogueIsHiddenByTheBuiltin)
{
    TypeManager manager;
    // With no built-ins loaded yet, "mix" counts as free and the add succeeds.
    auto mine = composite("mix");
    ModuleType* user = mine.get();
    EXPECT_TRUE(manager.addUserType(std::move(mine)));
    manager.initBuiltinTypes();
    // Loading the catalogue leaves the earlier user type in place, but getType now prefers the
    // built-in of that name; getUserType still finds the user's.
    EXPECT_EQ(manager.getType("mix"), manager.getBuiltinType("mix"));
    EXPECT_NE(manager.getType("mix"), user);
    EXPECT_EQ(manager.getUserType("mix"), user);
}

TEST(TypeManager, RefusesTakenNamesAndLeavesTheTypeWithTheCaller)
{
    orvtest::ReportText reports;
    TypeManager manager(reports);
    manager.initBuiltinTypes();
    int changes = 0;
    manager.userTypesChanged.connect([&](TypeManager&) { ++changes; });

    EXPECT_TRUE(manager.addUserType(composite("terrain")));
    EXPECT_EQ(changes, 1);
    // One name is held by a built-in, the other by the user type added above.
    for (const char* taken : {"fbm2", "terrain"}) {
        SCOPED_TRACE(taken);
        StderrCapture capture;
        auto type = composite(taken);
        EXPECT_FALSE(manager.addUserType(std::move(type)));
        // std::move is just a cast, and a refused add must not take the pointer: the same object
        // is passed again below.
        EXPECT_NE(type, nullptr);
        EXPECT_EQ(capture.text(), "");
        orvtest::ReportText given;
        EXPECT_FALSE(manager.addUserType(std::move(type), given));
        EXPECT_EQ(given.text(), "Type already exists\n");
    }
    // One line per loop pass, from the call without a sink; the calls given their own sink add
    // nothing here.
    EXPECT_EQ(reports.text(), "Type already exists\nType already exists\n");
    std::unique_ptr<ModuleType> none;
    // A null pointer is refused too, and the counter below shows that no refusal fired the signal.
    EXPECT_FALSE(manager.addUserType(std::move(none)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(userTypeNames(manager), std::vector<std::string>{"terrain"});
}

TEST(TypeManager, UserTypesChangedFiresWithTheNewTypeAlreadyLast)
{
    TypeManager manager;
    std::vector<std::string> seen;
    // The handler reads the last element during the signal, so the type must be in the list before
    // the signal fires.
    manager.userTypesChanged.connect(
        [&](TypeManager& m) { seen.push_back(m.getUserTypes().back()->getName()); });
    manager.addUserType(composite("a"));
    manager.addUserType(composite("b"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(userTypeNames(manager), (std::vector<std::string>{"a", "b"}));
}

TEST(TypeManager, CreateUserTypeTakesTheFirstFreeDerivedName)
{
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    // The bare name is tried first, then _1, _2 and so on, and gaps are filled: with "t" and "t_2"
    // taken the result is "t_1", and with just "t_1" taken it is "t".
    const std::vector<Case> cases = {
        {{}, "t"},
        {{"t", "t_1"}, "t_2"},
        {{"t", "t_2"}, "t_1"},
        {{"t_1"}, "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TypeManager manager;
        manager.initBuiltinTypes();
        for (const std::string& name : c.existing) {
            manager.addUserType(composite(name));
        }
        ModuleType* created = manager.createUserType("t");
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->getName(), c.expected);
        EXPECT_TRUE(created->isComposite());
        EXPECT_EQ(created->getDescription(), "");
        // The returned pointer is not owning; the manager's list holds the object.
        EXPECT_EQ(manager.getUserTypes().back().get(), created);
    }
}

TEST(TypeManager, CreateUserTypeSeesNamesFreedByRenames)
{
    TypeManager manager;
    manager.initBuiltinTypes();
    for (int i = 0; i < 4; ++i) {
        manager.createUserType("t");
    }
    EXPECT_EQ(userTypeNames(manager), (std::vector<std::string>{"t", "t_1", "t_2", "t_3"}));
    // The rename bypasses the manager, yet "t_1" must count as free in the next call.
    manager.getUserType("t_1")->setName("renamed");
    EXPECT_EQ(manager.createUserType("t")->getName(), "t_1");
    manager.getUserType("t")->setName("other");
    EXPECT_EQ(manager.createUserType("t")->getName(), "t");
    EXPECT_TRUE(manager.addUserType(composite("t_4")));
    // "t" and "t_1" to "t_3" are taken again by now and "t_4" was just added, so the first free
    // name is "t_5".
    EXPECT_EQ(manager.createUserType("t")->getName(), "t_5");
}

TEST(TypeManager, CreatingManyTypesOfOneName)
{
    TypeManager manager;
    // Probing from "t" anew in each call would take about 200 million name checks in total (20000
    // squared, halved), so a slow search for the free name shows up as a slow test.
    const unsigned count = 20000;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_NE(manager.createUserType("t"), nullptr);
    }
    EXPECT_EQ(manager.getUserTypes()[1]->getName(), "t_1");
    EXPECT_EQ(manager.getUserTypes().back()->getName(), "t_" + std::to_string(count - 1));
}

// The refusal goes to the sink given to the call, or to the manager's;
// a manager without one reports nowhere; nothing reaches standard error.
TEST(TypeManager, CreateUserTypeUnderABuiltinNameFails)
{
    orvtest::ReportText reports;
    TypeManager reporting(reports);
    TypeManager silent;
    for (TypeManager* manager : {&reporting, &silent}) {
        manager->initBuiltinTypes();
        StderrCapture capture;
        // Unlike a clash with a user type, a clash with this built-in is not resolved by a suffix:
        // no "mix_1" is made.
        EXPECT_EQ(manager->createUserType("mix"), nullptr);
        orvtest::ReportText given;
        EXPECT_EQ(manager->createUserType("mix", given), nullptr);
        // Two lines come from one call: the refusal to add, then the failed creation.
        EXPECT_EQ(given.text(), "Type already exists\nCouldn't create user type\n");
        EXPECT_EQ(capture.text(), "");
        EXPECT_TRUE(manager->getUserTypes().empty());
    }
    // Holds just the reporting manager's first call; the call with its own sink left no trace
    // here.
    EXPECT_EQ(reports.text(), "Type already exists\nCouldn't create user type\n");
}

TEST(TypeManager, LookupsFollowRenamesWithFirstMatchAmongEqualNames)
{
    TypeManager manager;
    manager.initBuiltinTypes();
    manager.addUserType(composite("a"));
    manager.addUserType(composite("b"));
    ModuleType* a = manager.getUserType("a");
    ModuleType* b = manager.getUserType("b");

    b->setName("c");
    // The old name must stop matching at once, which also lets a new type take it below.
    EXPECT_EQ(manager.getUserType("b"), nullptr);
    EXPECT_EQ(manager.getUserType("c"), b);
    EXPECT_TRUE(manager.addUserType(composite("b")));

    // Renamed to the same name, the type added first is the one found.
    b->setName("a");
    EXPECT_EQ(manager.getUserType("a"), a);
    a->setName("z");
    EXPECT_EQ(manager.getUserType("a"), b);
    EXPECT_EQ(manager.getUserType("z"), a);
    // The type regains the name after the other one had it and still wins: position in the list
    // decides, not the time of the rename.
    a->setName("a");
    EXPECT_EQ(manager.getUserType("a"), a);
    {
        StderrCapture capture;
        EXPECT_FALSE(manager.addUserType(composite("a")));
        // "z" was freed by the rename just above, so it can be taken again.
        EXPECT_TRUE(manager.addUserType(composite("z")));
    }

    ModuleType* builtin = manager.getBuiltinType("add1");
    // Built-ins can be renamed as well, and both lookups follow.
    builtin->setName("plus");
    EXPECT_EQ(manager.getBuiltinType("add1"), nullptr);
    EXPECT_EQ(manager.getType("plus"), builtin);
}

TEST(TypeManager, DestroysBuiltinsThenUserTypesAfterAnnouncingIt)
{
    // Declared outside the inner block because the handlers write to it while the manager is being
    // destroyed.
    std::vector<std::string> destroyed;
    int announcements = 0;
    std::vector<std::string> expected;
    {
        TypeManager manager;
        manager.initBuiltinTypes();
        manager.addUserType(composite("first"));
        manager.addUserType(composite("second"));
        for (const char* name : {"add1", "scale4", "first", "second"}) {
            manager.getType(name)->destroying.connect(
                [&](ModuleType& type) { destroyed.push_back(type.getName()); });
        }
        // The manager's signal must come before any type goes, with lookups of both kinds still
        // working inside the handler.
        manager.destroying.connect([&](TypeManager& m) {
            ++announcements;
            EXPECT_TRUE(destroyed.empty());
            EXPECT_NE(m.getType("add1"), nullptr);
            EXPECT_NE(m.getType("second"), nullptr);
        });
    }
    EXPECT_EQ(announcements, 1);
    // Built-ins go before user types, and user types go in the order they were added.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"add1", "scale4", "first", "second"}));
}

TEST(TypeManager, ManyUserTypes)
{
    TypeManager manager;
    manager.initBuiltinTypes();
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(manager.addUserType(composite("type" + std::to_string(i))));
    }
    // Looks up all 20000 names and expects the type at the matching index, so both correctness and
    // lookup cost at scale are exercised.
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(manager.getType("type" + std::to_string(i)), manager.getUserTypes()[static_cast<std::size_t>(i)].get());
    }
}

} // namespace
} // namespace orv
