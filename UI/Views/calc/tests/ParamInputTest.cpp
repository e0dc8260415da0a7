// The tool page's input order and the tool messages of picks, with the logging test tool.
#include <gtest/gtest.h>

#include "UI/Views/calc/ParamInput.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The test tool's parameters 0-4 set up as an input list: a point, a hidden double, an int
// that needs no input, a string (never asked) and a pick.
void SetUpInputs(kglTestTool& tool)
{
    const struct {
        int type;
        uint32_t flags;
    } rows[] = {{MTP_POINT, MTP_FLAG_INPUT},
                {MTP_DOUBLE, MTP_FLAG_INPUT | MTP_FLAG_HIDDEN},
                {MTP_INT, 0},
                {MTP_STRING, MTP_FLAG_INPUT},
                {MTP_PICK, MTP_FLAG_INPUT}};
    for (int i = 0; i < 5; i++) {
        tool.params[i].type = rows[i].type;
        tool.params[i].flags = rows[i].flags;
    }
}

TEST(ParamInputPositions, AskableTypesWithInputInDisplayOrder)
{
    kglTestTool tool;
    SetUpInputs(tool);
    EXPECT_EQ(ParamInputPositions(tool.params, 5, nullptr), (std::vector<int>{0, 1, 4}));
    const int32_t order[] = {4, 1, 0, 2, 3};
    EXPECT_EQ(ParamInputPositions(tool.params, 5, order), (std::vector<int>{0, 1, 2}));  // parameters 4, 1, 0
    // An entry naming no parameter shows the position's own.
    const int32_t bad[] = {7, 1, 0, 2, 3};
    EXPECT_EQ(ParamInputPositions(tool.params, 5, bad), (std::vector<int>{0, 1, 2}));  // parameters 0, 1, 0
}

TEST(ParamDisplayPosition, ThroughTheOrderOrItself)
{
    const int32_t order[] = {4, 1, 0, 2, 3};
    EXPECT_EQ(ParamDisplayPosition(order, 5, 4), 0);
    EXPECT_EQ(ParamDisplayPosition(order, 5, 3), 4);
    EXPECT_EQ(ParamDisplayPosition(order, 5, 9), 9);
    EXPECT_EQ(ParamDisplayPosition(nullptr, 5, 3), 3);
}

struct Sent {
    uint32_t code;
    intptr_t a, b;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> PickMessages(kglTestTool& tool, int param, int value, int op)
{
    tool.log.clear();
    SendPickToTool(tool, tool.params[param], param, value, op, 5);
    std::vector<Sent> sent;
    for (const auto& m : tool.log)
        sent.push_back({m.code, m.a, m.b});
    return sent;
}

TEST(SendPickToTool, MessagesByTypeAndOperation)
{
    kglTestTool tool;
    tool.params[MTP_POINT].isArray = 1;
    const struct Case {
        int param, value, op;
        std::vector<Sent> sent;
        int current;  // the parameter's current item afterwards
    } cases[] = {
        {MTP_POINT, 3, 0, {{14, 0, 0}, {11, 0, 0}}, 3},
        {MTP_POINT, 3, 1, {{19, 0, 0}}, 3},
        {MTP_POINT, 3, 2, {{23, 0, 3}}, -1},
        {MTP_POINT, 3, 3, {{24, 0, 3}, {14, 0, 0}, {11, 0, 0}}, 3},
        {MTP_POINT, 3, 4, {{11, 0, 0}}, 3},
        {MTP_POINT, -1, 0, {{14, 0, 0}}, -1},
        {MTP_OBJECT, 3, 0, {}, -1},  // a single object: nothing to select among
        {MTP_LIST, 3, 0, {{14, 9, 0}, {11, 9, 5}}, 3},
        {MTP_LIST, 3, 1, {{19, 9, 5}}, 3},
        {MTP_LIST, 3, 2, {{23, 9, 3}}, -1},
        {MTP_LIST, 3, 3, {{14, 9, 0}, {11, 9, 5}}, 3},
        {MTP_LIST, 3, 4, {{11, 9, 5}}, 3},
        {MTP_PICK, 3, 0, {{14, 12, 0}, {11, 12, 5}}, 3},
        {MTP_PICK, 3, 2, {}, -1},
        {MTP_PICK, 3, 3, {{24, 12, 3}, {14, 12, 0}, {11, 12, 5}}, 3},
        {MTP_STRING, 3, 0, {}, -1},
    };
    for (const Case& c : cases) {
        tool.params[c.param].currentIndex = -1;
        EXPECT_EQ(PickMessages(tool, c.param, c.value, c.op), c.sent) << c.param << " op " << c.op;
        EXPECT_EQ(tool.params[c.param].currentIndex, c.current) << c.param << " op " << c.op;
    }
}

TEST(SendPickToTool, AnItemAlreadySelectedAnswersOne)
{
    kglTestTool tool;
    tool.params[MTP_POINT].isArray = 1;
    tool.answers[MT_MSG_IS_ITEM_SELECTED] = 1;
    for (int type : {MTP_POINT, MTP_PICK}) {
        EXPECT_EQ(SendPickToTool(tool, tool.params[type], type, 3, 3, 5), 1);
        EXPECT_EQ(tool.Count(MT_MSG_DESELECT_ALL_ITEMS), 0);
    }
    EXPECT_EQ(tool.log.back().code, uint32_t(MT_MSG_SELECT_ITEM));  // the pick names its item
    EXPECT_EQ(SendPickToTool(tool, tool.params[MTP_LIST], MTP_LIST, 3, 3, 5), 0);  // a list just selects
}

}  // namespace
