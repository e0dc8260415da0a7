// Page objects lined up on the first selected one.
#include "UI/App/shell/kglPageAlign.h"

#include <gtest/gtest.h>

#include "scene/kglDrawing_Obj.h"

namespace {

// Where the moved object ends up.
struct Placed {
    int x, y;
};

// The reference is first in the selection, so it is the one the other object is lined up on, and
// the reference itself must not move.
Placed Align(int vertical, int horizontal)
{
    kglDrawing_Obj reference(nullptr), other(nullptr);
    reference.x = 10, reference.y = 20, reference.width = 30, reference.height = 41;
    other.x = 0, other.y = 0, other.width = 10, other.height = 10;
    kglFastMesh<kglDrawing_Obj*> selected;
    selected.Append(&reference);
    selected.Append(&other);
    kglAlignPageObjects(selected, vertical, horizontal);
    EXPECT_EQ(reference.x, 10);
    EXPECT_EQ(reference.y, 20);
    return {other.x, other.y};
}

}  // namespace

// Vertical 1, 2 and 3 give top, middle and bottom; horizontal 1, 2 and 3 give left, centre and
// right; 0 leaves that axis alone. Middle: 20 + 41/2 - 10/2 = 20 + 20 - 5 = 35. Bottom: 20 + 41 -
// 10 = 51.
TEST(PageAlign, EachChoiceMatchesAnEdgeOrTheMiddleOfTheReference)
{
    struct Case {
        int vertical, horizontal;
        Placed expected;
    } cases[] = {
        {0, 0, {0, 0}}, {1, 0, {0, 20}}, {2, 0, {0, 35}}, {3, 0, {0, 51}},
        {0, 1, {10, 0}}, {0, 2, {20, 0}}, {0, 3, {30, 0}}, {2, 3, {30, 35}},
    };
    for (const Case& c : cases) {
        const Placed placed = Align(c.vertical, c.horizontal);
        EXPECT_EQ(placed.x, c.expected.x) << c.vertical << "/" << c.horizontal;
        EXPECT_EQ(placed.y, c.expected.y) << c.vertical << "/" << c.horizontal;
    }
}

TEST(PageAlign, HalvesAreRoundedTowardsZero)
{
    EXPECT_EQ(kglAlignedStart(PAGE_ALIGN_CENTRE, 0, 5, 100, 2), 1);    // 0 + 2 - 1
    EXPECT_EQ(kglAlignedStart(PAGE_ALIGN_CENTRE, 0, -5, 100, 3), -3);  // 0 - 2 - 1
    // A choice that is not an alignment returns the fourth argument unchanged, just as choice 0
    // keeps the position in the table.
    EXPECT_EQ(kglAlignedStart(7, 0, 5, 100, 2), 100);
}

// With one object selected, that object is the reference, so there is nothing to line up.
TEST(PageAlign, ALoneObjectStaysWhereItIs)
{
    kglDrawing_Obj only(nullptr);
    only.x = 3, only.y = 4;
    kglFastMesh<kglDrawing_Obj*> selected;
    selected.Append(&only);
    kglAlignPageObjects(selected, 3, 3);
    EXPECT_EQ(only.x, 3);
    EXPECT_EQ(only.y, 4);
}
