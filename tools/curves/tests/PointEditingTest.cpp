// The point-editing protocol over a list with a separator: which entries each message marks,
// inserts or deletes, and that messages naming another parameter leave the list alone.
#include "tools/curves/kglPointEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglMessageArg.h"

namespace {

// Indices into params: kList is the point list the editing acts on, kOther is a parameter it must
// ignore.
constexpr int kOther = 0, kList = 1;

// Entries "p0 p1 | p3 p4": entry 2 separates two runs of points.
class SeparatedList final : public kglPointEditing {
public:
    // Routes every message through EditPoints with this object's two parameters.
    intptr_t Send(uint32_t message, intptr_t a = 0, intptr_t b = 0) { return EditPoints(params, message, a, b); }
    std::string Marks() const
    {
        // Renders marked points as x, unmarked points as dot, and separators as a bar.
        std::string shown;
        for (uint32_t i = 0; i < EntryCount(); i++)
            shown += IsPoint(i) ? (marks[i] ? 'x' : '.') : '|';
        return shown;
    }

    kglMTParameter params[2];
    std::vector<bool> separator = {false, false, true, false, false};
    std::vector<bool> marks = std::vector<bool>(5);
    std::vector<kglVector4> points = std::vector<kglVector4>(5);
    std::vector<std::string> calls;
    int marksChanged = 0;

private:
    int PointParam() const override { return kList; }
    uint32_t EntryCount() const override { return uint32_t(separator.size()); }
    // Any index past the end counts as not a point, as a separator does.
    bool IsPoint(uint32_t entry) const override { return entry < separator.size() && !separator[entry]; }
    bool Marked(uint32_t entry) const override { return marks[entry]; }
    void SetMark(uint32_t entry, bool mark) override { marks[entry] = mark; }
    bool InsertPoint(uint32_t at) override
    {
        calls.push_back("insert " + std::to_string(at));
        return true;
    }
    void DeletePoint(uint32_t entry) override { calls.push_back("delete " + std::to_string(entry)); }
    void DeleteMarked() override { calls.push_back("delete marked"); }
    kglVector4* MovablePoint(uint32_t entry) override { return &points[entry]; }
    // Counts how many times the editing reports that marks changed.
    void MarksChanged() override { marksChanged++; }
};

}  // namespace

TEST(PointEditing, EachMarkingMessageMarksItsEntries)
{
    const struct {
        const char* what;
        int32_t current;
        uint32_t message;
        intptr_t b;
        const char* before;
        const char* after;
        intptr_t answer;
    } cases[] = {
        {"select", 1, MT_MSG_SELECT_ITEM, 0, "..|..", ".x|..", 1},
        {"deselect", 1, MT_MSG_DESELECT_ITEM, 0, "xx|xx", "x.|xx", 1},
        {"toggle on", 3, MT_MSG_TOGGLE_ITEM, 0, "..|..", "..|x.", 1},
        {"toggle off", 3, MT_MSG_TOGGLE_ITEM, 0, "..|x.", "..|..", 1},
        {"select a separator", 2, MT_MSG_SELECT_ITEM, 0, "..|..", "..|..", 0},
        {"select past the end", 5, MT_MSG_SELECT_ITEM, 0, "..|..", "..|..", 0},
        {"select all", 0, MT_MSG_SELECT_ALL_ITEMS, 0, ".x|..", "xx|xx", 1},
        {"deselect all", 0, MT_MSG_DESELECT_ALL_ITEMS, 0, "xx|.x", "..|..", 1},
        {"invert", 0, MT_MSG_TOGGLE_ALL_ITEMS, 0, "x.|.x", ".x|x.", 0},
        {"range upwards", 1, MT_MSG_SELECT_ITEM_RANGE, 3, "..|.x", ".x|x.", 1},
        {"range downwards", 3, MT_MSG_SELECT_ITEM_RANGE, 1, "..|.x", ".x|x.", 1},
        {"range past the end", 3, MT_MSG_SELECT_ITEM_RANGE, 99, "x.|..", "..|xx", 1},
        {"range from past the end", 99, MT_MSG_SELECT_ITEM_RANGE, 4, "x.|..", "..|.x", 1},
    };
    for (const auto& c : cases) {
        SeparatedList list;
        for (uint32_t i = 0; i < 5; i++)
            list.marks[i] = c.before[i] == 'x';
        list.params[kList].currentIndex = c.current;
        EXPECT_EQ(list.Send(c.message, kList, c.b), c.answer) << c.what;
        EXPECT_EQ(list.Marks(), c.after) << c.what;
        // Marks changed is reported once whenever the answer is 1, and also for inverting even
        // though it answers 0.
        EXPECT_EQ(list.marksChanged, c.answer || c.message == MT_MSG_TOGGLE_ALL_ITEMS ? 1 : 0) << c.what;
    }
}

TEST(PointEditing, QuestionsSeeOnlyPoints)
{
    SeparatedList list;
    // The count is 2: entries 0 and 4.
    list.marks = {true, false, true, false, true};  // a mark under the separator counts for nothing
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_SELECTED, kList, 0), 1);
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_SELECTED, kList, 2), 0);
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_SELECTED, kList, 5), 0);
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_SELECTED, kList, -1), 0);
    EXPECT_EQ(list.Send(MT_MSG_SELECTED_ITEM_COUNT), 2);
    // Here the entry comes first and the parameter second.
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_INDEX, 1, kList), 1);
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_INDEX, 2, kList), 0);
    EXPECT_EQ(list.Send(MT_MSG_IS_ITEM_INDEX, 5, kList), 0);
    EXPECT_EQ(list.Send(MT_MSG_COMMAND_SELECTION_LIST), kList);

    kglFastMesh<kglVector4*> moved;
    // Each marked point contributes its movable pointer, in entry order. Without a mesh to fill,
    // the message answers 0.
    ASSERT_EQ(list.Send(MT_MSG_COLLECT_SELECTED_POINTS, kglMsgArg(&moved)), 1);
    ASSERT_EQ(moved.GetCount(), 2u);
    EXPECT_EQ(moved[0], &list.points[0]);
    EXPECT_EQ(moved[1], &list.points[4]);
    EXPECT_EQ(list.Send(MT_MSG_COLLECT_SELECTED_POINTS, 0), 0);
}

TEST(PointEditing, InsertAndDeleteAtTheCurrentItem)
{
    SeparatedList list;
    kglMTParameter& items = list.params[kList];
    // Inserts are clipped to the list; a separator or an index off the list deletes nothing.
    for (int32_t current : {-3, 2, 5, 99}) {
        items.currentIndex = current;
        EXPECT_EQ(list.Send(MT_MSG_INSERT_ITEM, kList), 1);
        EXPECT_EQ(list.Send(MT_MSG_DELETE_ITEM, kList), 0);
    }
    items.currentIndex = 4;
    EXPECT_EQ(list.Send(MT_MSG_DELETE_ITEM, kList), 1);
    // Deleting the marked points is passed to DeleteMarked in one call, not point by point.
    EXPECT_EQ(list.Send(MT_MSG_DELETE_SELECTED_ITEMS), 1);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"insert 0", "insert 2", "insert 5", "insert 5", "delete 4",
                                                    "delete marked"}));
}

TEST(PointEditing, MessagesForAnotherParameterLeaveTheListAlone)
{
    SeparatedList list;
    list.marks = {true, false, false, false, true};
    list.params[kOther].currentIndex = 1;
    list.params[kList].currentIndex = 1;
    // Every message aimed at kOther answers 0; the marks and the recorded calls stay unchanged.
    for (uint32_t message : {MT_MSG_INSERT_ITEM, MT_MSG_DELETE_ITEM, MT_MSG_SELECT_ITEM, MT_MSG_DESELECT_ITEM,
                             MT_MSG_TOGGLE_ITEM, MT_MSG_SELECT_ALL_ITEMS, MT_MSG_DESELECT_ALL_ITEMS,
                             MT_MSG_TOGGLE_ALL_ITEMS, MT_MSG_SELECT_ITEM_RANGE})
        EXPECT_EQ(list.Send(message, kOther, 3), 0) << message;
    EXPECT_EQ(list.Marks(), "x.|.x");
    EXPECT_TRUE(list.calls.empty());
}
