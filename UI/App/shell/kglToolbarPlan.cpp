// The tool bar's sections, places and sub-menus read from the tool registry.
#include "UI/App/shell/kglToolbarPlan.h"

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglToolRegistry.h"

namespace {

// A null answer becomes empty text, which counts as no sub-group and no tooltip.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string Answer(int index, uint32_t message)
{
    // The registry's answer is taken as a pointer to text and copied at once.
    return Text(reinterpret_cast<const char16_t*>(kglToolRegistrySend(index, message)));
}

// Groups are numbered in the order their names first appear; an unseen name is added at the end.
int32_t FindGroup(kglToolbarPlan& plan, const std::u16string& name)
{
    for (size_t g = 0; g < plan.groups.size(); ++g)
        if (plan.groups[g] == name)
            return int32_t(g);
    plan.groups.push_back(name);
    return int32_t(plan.groups.size() - 1);
}

// -1 for no sub-group; a new one is headed by the entry about to be added.
int32_t FindSubgroup(kglToolbarPlan& plan, int32_t group, const std::u16string& name)
{
    if (name.empty())
        return -1;
    // Sub-groups match by name within the same group only; one name under two groups makes two
    // sub-groups.
    for (size_t s = 0; s < plan.subgroups.size(); ++s)
        if (plan.subgroups[s].group == group && plan.subgroups[s].name == name)
            return int32_t(s);
    // head is the index the entry will get, so kglPlanToolbar must call this before it pushes the
    // entry.
    plan.subgroups.push_back({group, name, int32_t(plan.entries.size())});
    return int32_t(plan.subgroups.size() - 1);
}

}  // namespace

kglToolbarPlan kglPlanToolbar()
{
    kglToolbarPlan plan;
    for (int i = 0; i < kglToolRegistryCount(); ++i) {
        // Tools answering nonzero are left out entirely and create no group.
        if (kglToolRegistrySend(i, MT_MSG_NO_MENU))
            continue;
        kglToolEntry entry{i, FindGroup(plan, Answer(i, MT_MSG_GROUP)), -1, Answer(i, MT_MSG_NAME),
                           Answer(i, MT_MSG_TOOLTIP)};
        if (entry.tooltip.empty())
            entry.tooltip = entry.name;
        const char16_t* extra = kglToolRegistryExtra(i);
        // A record text, even an empty one, takes precedence: MT_MSG_SUBGROUP is asked only when
        // the record has none.
        entry.subgroup = FindSubgroup(plan, entry.group, extra ? Text(extra) : Answer(i, MT_MSG_SUBGROUP));
        // Pushed only after FindSubgroup, so a new sub-group's head index points at this entry.
        plan.entries.push_back(std::move(entry));
    }
    return plan;
}
