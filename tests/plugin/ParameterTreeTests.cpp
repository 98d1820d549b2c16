/*
 * Pins down the parameter tree that the host sees: its order, names, addresses, ranges and text
 * form. Most tests build the tree straight from the spec and need no audio unit; one installs it
 * in a unit to see that the values arrive in the kernel. The table of expected entries is the
 * reference, so a change to the spec's order or addresses has to show up against it.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// One row of the reference table. The addresses follow a pattern: mod K of track n is at 8 * K +
// n, so mod2_3 is at 16 + 3 = 19. Faders 1 to 3 are at n - 1, but from fader 4 on the address is
// n, because 3 is skipped.
struct Expected
{
    const char* identifier;
    const char* name;
    AUParameterAddress address;
};

// The host sees the parameters in this order; hosts store automation by these addresses.
constexpr Expected expectedOrder[] = {
    { "mod3_1", "Mod 3 (1)", 25 }, { "mod2_1", "Mod 2 (1)", 17 }, { "mod1_1", "Mod 1 (1)", 9 },  { "fader_1", "Fader (1)", 0 },
    { "mod3_2", "Mod 3 (2)", 26 }, { "mod2_2", "Mod 2 (2)", 18 }, { "mod1_2", "Mod 1 (2)", 10 }, { "fader_2", "Fader (2)", 1 },
    { "mod3_3", "Mod 3 (3)", 27 }, { "mod2_3", "Mod 2 (3)", 19 }, { "mod1_3", "Mod 1 (3)", 11 }, { "fader_3", "Fader (3)", 2 },
    { "mod3_4", "Mod 3 (4)", 28 }, { "mod2_4", "Mod 2 (4)", 20 }, { "mod1_4", "Mod 1 (4)", 12 }, { "fader_4", "Fader (4)", 4 },
    { "mod3_5", "Mod 3 (5)", 29 }, { "mod2_5", "Mod 2 (5)", 21 }, { "mod1_5", "Mod 1 (5)", 13 }, { "fader_5", "Fader (5)", 5 },
    { "mod3_6", "Mod 3 (6)", 30 }, { "mod2_6", "Mod 2 (6)", 22 }, { "mod1_6", "Mod 1 (6)", 14 }, { "fader_6", "Fader (6)", 6 },
    { "mod3_7", "Mod 3 (7)", 31 }, { "mod2_7", "Mod 2 (7)", 23 }, { "mod1_7", "Mod 1 (7)", 15 }, { "fader_7", "Fader (7)", 7 },
    { "mod3_8", "Mod 3 (8)", 32 }, { "mod2_8", "Mod 2 (8)", 24 }, { "mod1_8", "Mod 1 (8)", 16 }, { "fader_8", "Fader (8)", 8 },
    { "color", "Color", 34 },      { "speed", "Speed", 33 },      { "master", "Master", 35 },
};

AUParameterTree buildTree()
{
    return AUParameterTree (buildParameterNodes (quorvelaParameterTreeSpec().children));
}

TEST (ParameterTree, OneGlobalGroupOf35InDeclarationOrder)
{
    const auto tree = buildTree();
    ASSERT_EQ (tree.children().size(), 1u);
    // The cast gives null if the child is a single parameter and not a group, and the assertion
    // then stops the test before the pointer is used.
    const auto* group = dynamic_cast<const AUParameterGroup*> (tree.children()[0].get());
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->identifier(), "global");
    EXPECT_EQ (group->displayName(), "Global");

    const auto& parameters = tree.parameters();
    // Has to stop the test on a mismatch: the loop below indexes the table by the tree's count and
    // would otherwise run past its end.
    ASSERT_EQ (parameters.size(), std::size (expectedOrder));
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->identifier(), expectedOrder[i].identifier) << i;
        EXPECT_EQ (parameters[i]->displayName(), expectedOrder[i].name) << i;
        EXPECT_EQ (parameters[i]->address(), expectedOrder[i].address) << i;
    }
}

TEST (ParameterTree, EveryParameterIsAPercentageThatStartsAt100)
{
    const auto tree = buildTree();
    for (const auto* parameter : tree.parameters())
    {
        EXPECT_EQ (parameter->value(), 100.0f) << parameter->identifier();
        EXPECT_EQ (parameter->minValue(), 0.0f);
        EXPECT_EQ (parameter->maxValue(), 100.0f);
        EXPECT_EQ (parameter->unit(), AUParameterUnit::percent);
        EXPECT_EQ (parameter->flags(), 0xC0000000u);
        EXPECT_FALSE (parameter->unitName().has_value());
        EXPECT_FALSE (parameter->valueStrings().has_value());
        EXPECT_FALSE (parameter->dependentParameters().has_value());
    }
}

TEST (ParameterTree, AddressThreeIsUnusedAndThirtyFiveIsTheLargest)
{
    const auto tree = buildTree();
    std::vector<AUParameterAddress> addresses;
    for (const auto* parameter : tree.parameters())
        addresses.push_back (parameter->address());
    // Sorting puts the largest address last and equal ones side by side, which back and
    // adjacent_find rely on. With 35 unique addresses up to 35 and 3 missing, each other number
    // from 0 on is taken.
    std::sort (addresses.begin(), addresses.end());
    EXPECT_EQ (std::count (addresses.begin(), addresses.end(), 3u), 0);
    EXPECT_EQ (addresses.back(), 35u);
    EXPECT_EQ (std::adjacent_find (addresses.begin(), addresses.end()), addresses.end()) << "addresses are unique";
}

TEST (ParameterTree, InstalledInTheUnitTheKernelHoldsDefaultsAndValuesShowAsWholePercent)
{
    const auto unit = testing::makeAllocatedUnit();
    for (const auto* parameter : unit->parameterTree()->parameters())
    {
        // A fresh kernel holds 1 in its slots, so reading 100 shows that the tree's values were
        // really passed on to it.
        EXPECT_EQ (unit->kernel().getParameter (parameter->address()), 100.0f);
        EXPECT_EQ (parameter->stringFromValue(), "100");
    }
    // 49.6 tells rounding from truncation, which would give "49". A value passed by pointer is
    // formatted in place of the parameter's own, which is still 100.
    const AUValue half = 49.6f;
    EXPECT_EQ (unit->parameterTree()->parameters()[0]->stringFromValue (&half), "50");
}

TEST (ParameterTree, AGroupWithoutChildrenIsAnEmptyGroup)
{
    auto empty = std::make_shared<ParameterGroupSpec>();
    empty->identifier = "empty";
    empty->name = "Empty";
    // Building from a group spec with no children must still give a group node, not drop it or
    // turn it into a parameter.
    const auto nodes = buildParameterNodes ({ NodeSpec (std::shared_ptr<const ParameterGroupSpec> (empty)) });
    ASSERT_EQ (nodes.size(), 1u);
    const auto* group = dynamic_cast<const AUParameterGroup*> (nodes[0].get());
    ASSERT_NE (group, nullptr);
    EXPECT_TRUE (group->children().empty());
}

} // namespace
} // namespace qv
