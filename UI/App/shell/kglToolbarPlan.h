// The modelling-tool bar and the Tools menu as the tool registry gives them, without windows:
// one section per tool group in the order the groups first come, one entry per tool that
// answers MT_MSG_NO_MENU with 0, and the sub-groups whose tools share one place on the bar and
// one sub-menu. The texts are copies, so the plan may outlive a plug-in's answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct kglToolEntry {
    int32_t index;     // in the registry: its command is 11000 + index
    int32_t group;     // into the plan's groups
    int32_t subgroup;  // into the plan's subgroups, -1 for none
    std::u16string name;
    std::u16string tooltip;  // the tool's tip, else its name
};

struct kglToolSubgroup {
    int32_t group;
    std::u16string name;
    int32_t head;  // the entry of its first tool, which holds the others on the bar
};

struct kglToolbarPlan {
    std::vector<std::u16string> groups;
    std::vector<kglToolSubgroup> subgroups;
    std::vector<kglToolEntry> entries;  // in registry order
};

// The registry's sub-group of a tool is its record's sub-menu text, else its MT_MSG_SUBGROUP
// answer; an empty text is none. Groups and sub-groups match by exact text.
kglToolbarPlan kglPlanToolbar();
