// The tool bar's plan from the registry: sections by group, hidden tools left out, sub-groups
// sharing one place.
#include "UI/App/shell/kglToolbarPlan.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

// A null subgroup or tooltip becomes an answer of 0 in Register.
struct ToolSpec {
    const char16_t* group;
    const char16_t* name;
    const char16_t* subgroup;
    const char16_t* tooltip;
    bool hidden;
};

// The tools, inserted as plug-in tools into an otherwise empty registry for the test's life.
class PlanTest : public ::testing::Test {
protected:
    // Ids start at 9000 and rise by one per tool, so each tool gets a distinct id. Pointer answers
    // are stored as intptr_t, and string literals keep them valid for the whole run. The registry
    // only receives the raw pointer, while the vector keeps each tool alive.
    void Register(std::initializer_list<ToolSpec> specs)
    {
        for (const ToolSpec& spec : specs) {
            auto tool = std::make_unique<kglTestTool>(9000 + int32_t(tools.size()));
            tool->group = spec.group;
            tool->name = spec.name;
            tool->answers[MT_MSG_SUBGROUP] = reinterpret_cast<intptr_t>(spec.subgroup);
            tool->answers[MT_MSG_TOOLTIP] = reinterpret_cast<intptr_t>(spec.tooltip);
            tool->answers[MT_MSG_NO_MENU] = spec.hidden;
            kglToolRegistryInsert(tool.get());
            tools.push_back(std::move(tool));
        }
    }
    // The destructor body runs before the members are destroyed, so the registry is freed while
    // the tools it points to still exist.
    ~PlanTest() override { kglToolRegistryFree(); }

    std::vector<std::unique_ptr<kglTestTool>> tools;
};

}  // namespace

// Registry positions 0 to 3 are used. The hidden tool at position 2 gets no entry, and each group
// is numbered by its first tool: Curves is 0 and Surfaces is 1. A missing tooltip falls back to
// the tool's name, as with "Line".
TEST_F(PlanTest, GroupsComeInTheirFirstToolsOrderAndHiddenToolsHaveNoEntry)
{
    Register({{u"Curves", u"Line", nullptr, nullptr, false},
              {u"Surfaces", u"Plane", nullptr, u"A plane by its corners", false},
              {u"Curves", u"Hidden", nullptr, nullptr, true},
              {u"Curves", u"Circle", u"", nullptr, false}});
    const kglToolbarPlan plan = kglPlanToolbar();
    EXPECT_EQ(plan.groups, (std::vector<std::u16string>{u"Curves", u"Surfaces"}));
    ASSERT_EQ(plan.entries.size(), 3u);
    const int indices[] = {0, 1, 3}, groups[] = {0, 1, 0};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(plan.entries[k].index, indices[k]) << k;
        EXPECT_EQ(plan.entries[k].group, groups[k]) << k;
        EXPECT_EQ(plan.entries[k].subgroup, -1) << k;  // an empty sub-group text is none
    }
    EXPECT_EQ(plan.entries[0].tooltip, u"Line");
    EXPECT_EQ(plan.entries[1].tooltip, u"A plane by its corners");
    EXPECT_TRUE(plan.subgroups.empty());
}

// Arc 3P (position 0) heads the Curves "Arcs" sub-group 0, and Arc C2P (position 3) joins it. Arc
// surface (position 2) heads sub-group 1 in Surfaces. Line belongs to no sub-group, so it gets -1.
TEST_F(PlanTest, ToolsOfOneGroupAndSubgroupShareTheFirstOnesPlace)
{
    Register({{u"Curves", u"Arc 3P", u"Arcs", nullptr, false},
              {u"Curves", u"Line", nullptr, nullptr, false},
              {u"Surfaces", u"Arc surface", u"Arcs", nullptr, false},
              {u"Curves", u"Arc C2P", u"Arcs", nullptr, false}});
    const kglToolbarPlan plan = kglPlanToolbar();
    ASSERT_EQ(plan.subgroups.size(), 2u);  // the same text in another group is another sub-group
    EXPECT_EQ(plan.subgroups[0].group, 0);
    EXPECT_EQ(plan.subgroups[0].name, u"Arcs");
    EXPECT_EQ(plan.subgroups[0].head, 0);
    EXPECT_EQ(plan.subgroups[1].group, 1);
    EXPECT_EQ(plan.subgroups[1].head, 2);
    const int subgroups[] = {0, -1, 1, 0};
    for (size_t k = 0; k < plan.entries.size(); ++k)
        EXPECT_EQ(plan.entries[k].subgroup, subgroups[k]) << k;
}

// Every tool answers "Tool's own" as its subgroup, and the loader returns "Registry sub-menu" for
// any id. The first tool that has registry extra data must end up in a sub-group named with the
// loader's text.
TEST(ToolbarPlan, TheRegistrysSubMenuTextWinsOverTheToolsOwnSubgroup)
{
    kglSetTextLoader([](uint32_t) -> const char16_t* { return u"Registry sub-menu"; });
    {
        // The inner scope destroys the registry before the loader is reset.
        kglTestToolRegistry registry([](kglTestTool& tool) {
            tool.answers[MT_MSG_SUBGROUP] = reinterpret_cast<intptr_t>(u"Tool's own");
        });
        int withExtra = -1;
        for (int i = 0; i < kglToolRegistryCount() && withExtra < 0; ++i)
            if (kglToolRegistryExtra(i))
                withExtra = i;
        ASSERT_GE(withExtra, 0);
        const kglToolbarPlan plan = kglPlanToolbar();
        // With one entry per registry tool, entry k belongs to registry position k, so indexing
        // the entries by withExtra is valid.
        ASSERT_EQ(plan.entries.size(), size_t(kglToolRegistryCount()));
        const kglToolEntry& entry = plan.entries[size_t(withExtra)];
        ASSERT_GE(entry.subgroup, 0);
        EXPECT_EQ(plan.subgroups[size_t(entry.subgroup)].name, u"Registry sub-menu");
    }
    kglSetTextLoader(nullptr);
}
