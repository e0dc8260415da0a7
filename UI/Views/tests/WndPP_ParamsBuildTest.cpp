// The page's rows under Wine: caption boxes over controls in the tool's display order, hidden
// rows taking no room, the Done button below them, the Alt+letter table, re-stacking and the
// width following the page.
#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "core/kglString.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTMessage.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The text loader these tests install: id 1320 yields "Done" and every other id yields null.
const char16_t* RowTexts(uint32_t id)
{
    return id == 1320 ? u"Done" : nullptr;
}

// Four parameters: a double named "&Radius", a hidden int "&Count", a button and a string.
struct Rows : ::testing::Test {
    // Each test gets a fresh host of 300 by 400 and a page filling it, then four parameters handed
    // to the server before anything is built, so that Build finds them through the server the page
    // was constructed with.
    void SetUp() override
    {
        // Installed before any build so that the page's texts come from RowTexts; TearDown removes
        // it again.
        kglSetTextLoader(RowTexts);
        ASSERT_TRUE(ViewsRegisterCaptionBox());
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 300, 400, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        // Build lays out against the page's client rectangle, so the page is sized here to the
        // host's 300 by 400 rather than left at its creation size.
        SetWindowPos(page.window, nullptr, 0, 0, 300, 400, SWP_NOZORDER);
        const char16_t* names[4] = {u"&Radius", u"&Count", u"Go", u"Name"};
        int32_t types[4] = {MTP_DOUBLE, MTP_INT, MTP_BUTTON, MTP_STRING};
        void* values[4] = {&radius, &count, nullptr, &name};
        for (int i = 0; i < 4; i++) {
            params[i].label = names[i];
            params[i].type = types[i];
            params[i].value = values[i];
        }
        // Only the int is hidden; several tests change this flag before building or relayouting.
        params[1].flags = MTP_FLAG_HIDDEN;
        server.activeTool = &tool;
        server.params = params;
        server.paramCount = 4;
    }
    void TearDown() override
    {
        DestroyWindow(host.window);
        kglSetTextLoader(nullptr);
    }
    // The layout takes its width from this rectangle, which is why the expected widths are the
    // page's 300 less margins.
    void Build()
    {
        RECT client;
        GetClientRect(page.window, &client);
        page.BuildControls(client);
    }
    // Rectangles relative to the page's client area, so the expected tops and lefts need no screen
    // offsets.
    wlRect At(HWND w) { return RectIn(w, page.window); }

    ViewsTestApp app;
    ViewsTestHost host;
    kglTestTool tool;
    // Members are built in declaration order: app before the server that takes it, and the server
    // before the page that takes its address.
    ModelingServer server{app};
    WndPP_Params page{&server};
    kglMTParameter params[4];
    double radius = 1;
    int32_t count = 2;
    kglString name;
};

TEST_F(Rows, StackCaptionsControlsAndDone)
{
    Build();
    ASSERT_EQ(page.controls.GetCount(), 4u);
    int h = WndParam::FontMetrics(page.font).tmHeight;
    int c = page.controls[0]->height;
    ASSERT_GT(c, 0);

    // The first caption sits 4 below the top; its control follows the caption's text height h plus
    // 8, with 8 of margin on each side.
    EXPECT_EQ(At(page.captionBoxes[0]).top, 4);
    EXPECT_EQ(At(page.controls[0]->window).top, 4 + h + 8);
    EXPECT_EQ(At(page.controls[0]->window).left, 8);
    EXPECT_EQ(At(page.controls[0]->window).Width(), 300 - 16);
    // The hidden int takes no room: the button follows, without a caption.
    EXPECT_FALSE(IsWindowVisible(page.controls[1]->window));
    EXPECT_FALSE(IsWindowVisible(page.captionBoxes[2]));
    // Row 0 takes 4 + h + 8 + c and 16 below its control, so the next row starts at 4 + 24 + c +
    // h; the hidden row 1 adds nothing.
    int buttonTop = 4 + 24 + c + h;
    EXPECT_EQ(At(page.controls[2]->window).top, buttonTop);
    int b = page.controls[2]->height;
    EXPECT_EQ(At(page.captionBoxes[3]).top, buttonTop + b + h);

    // The last control's bottom plus 16: caption top, h + 8 to the control, its height, then 16.
    // With h = 16 and c = b = 20, buttonTop is 68 and end is 164.
    int end = buttonTop + b + h + 24 + page.controls[3]->height + h;
    ASSERT_NE(page.doneButton, nullptr);
    // The Done button is placed 16 below the last row even though it stays hidden; with the
    // numbers above its top is 180.
    EXPECT_EQ(At(page.doneButton).top, end + 16);
    EXPECT_EQ(At(page.doneButton).Height(), 24);
    EXPECT_FALSE(IsWindowVisible(page.doneButton));
    EXPECT_EQ(page.restartButton, nullptr);  // the tool offers no restart
    // With the numbers above, 164 + 8 + 28 + 8 gives a content height of 208.
    EXPECT_EQ(page.contentHeight, end + 8 + 28 + 8);
}

// A pick parameter gets a control of height -h, which cancels the caption's height in the
// stacking: its row is h + 8 - h + 16 = 24 tall, so the next control starts 24 below the pick's
// caption.
TEST_F(Rows, AParameterWithoutControlKeepsOnlyItsCaption)
{
    params[1].flags = 0;
    params[1].type = MTP_PICK;
    Build();
    int h = WndParam::FontMetrics(page.font).tmHeight;
    int c = page.controls[0]->height;
    EXPECT_EQ(page.controls[1]->height, -h);
    int pickTop = 4 + 24 + c + h;
    EXPECT_EQ(At(page.captionBoxes[1]).top, pickTop);
    EXPECT_EQ(At(page.controls[2]->window).top, pickTop + 24);
}

// A tool answering MT_MSG_HAS_APPLY gets a restart button 36 below Done, with control id 1 where
// Done has 0; the content height grows to cover it: restart top - 16 is end, and end + 36 + 44 is
// the total.
TEST_F(Rows, RestartOnlyForAToolThatOffersIt)
{
    tool.answers[MT_MSG_HAS_APPLY] = 1;
    Build();
    ASSERT_NE(page.doneButton, nullptr);
    ASSERT_NE(page.restartButton, nullptr);
    EXPECT_EQ(At(page.restartButton).top, At(page.doneButton).top + 36);
    EXPECT_EQ(At(page.restartButton).Height(), 24);
    EXPECT_EQ(GetWindowLongPtrW(page.restartButton, GWLP_ID), 1);
    EXPECT_EQ(GetWindowLongPtrW(page.doneButton, GWLP_ID), 0);
    EXPECT_EQ(page.contentHeight, At(page.restartButton).top - 16 + 36 + 8);
}

// Only labels with an & give Alt keys, hidden or not: "&Radius" and "&Count" map to 0x8000 plus
// their parameter index, while "Go" and "Name" give none; a second table holds Escape and
// Ctrl+Enter.
TEST_F(Rows, MarkedLettersBecomeAltKeysHiddenRowsToo)
{
    Build();
    ASSERT_NE(page.paramAccelerators, nullptr);
    ACCEL keys[4];
    ASSERT_EQ(CopyAcceleratorTableW(page.paramAccelerators, keys, 4), 2);
    BYTE alt = FALT | FVIRTKEY | FNOINVERT;
    EXPECT_EQ(keys[0].fVirt, alt);
    EXPECT_EQ(keys[0].key, 'R');
    EXPECT_EQ(keys[0].cmd, 0x8000);
    EXPECT_EQ(keys[1].fVirt, alt);
    EXPECT_EQ(keys[1].key, 'C');
    EXPECT_EQ(keys[1].cmd, 0x8001);
    ASSERT_NE(page.keyAccelerators, nullptr);
    ASSERT_EQ(CopyAcceleratorTableW(page.keyAccelerators, keys, 4), 2);
    EXPECT_EQ(keys[0].key, VK_ESCAPE);
    EXPECT_EQ(keys[0].cmd, 0xFFFF);
    EXPECT_EQ(keys[1].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
    EXPECT_EQ(keys[1].key, VK_RETURN);
    EXPECT_EQ(keys[1].cmd, 0xFFFE);
}

// Entries are parameter indices in display order; the 9 at position 1 is past the count of 4, and
// that position shows parameter 1 instead, so the rows come out 3, 1, 0, 2 and the first caption
// box carries id 3.
TEST_F(Rows, FollowTheDisplayOrderAndIgnoreEntriesPastTheCount)
{
    const int32_t order[4] = {3, 9, 0, 2};
    page.displayOrder = order;
    Build();
    std::vector<int> shown;
    for (WndParam* control : page.controls)
        shown.push_back(control->paramIndex);
    EXPECT_EQ(shown, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(GetWindowLongPtrW(page.captionBoxes[0], GWLP_ID), 3);
    EXPECT_EQ(At(page.captionBoxes[0]).top, 4);
}

// The hidden row's edit loses WS_TABSTOP while the shown one keeps it, so tabbing skips hidden
// rows.
TEST_F(Rows, HiddenRowsLoseTheirTabStops)
{
    Build();
    auto& hidden = dynamic_cast<WndParam_Int&>(*page.controls[1]);
    EXPECT_FALSE(GetWindowLongW(hidden.valueEdit, GWL_STYLE) & WS_TABSTOP);
    auto& shown = dynamic_cast<WndParam_Float&>(*page.controls[0]);
    EXPECT_TRUE(GetWindowLongW(shown.valueEdit, GWL_STYLE) & WS_TABSTOP);
}

// Relayout rereads labels and flags: the new name appears and row 1, no longer hidden, takes the
// second row's place at 4 + 24 + c + h.
TEST_F(Rows, RelayoutTakesNewNamesAndShownRows)
{
    Build();
    params[0].label = u"&Diameter";
    params[1].flags = 0;
    page.Relayout();
    WCHAR caption[32];
    GetWindowTextW(page.captionBoxes[0], caption, 32);
    EXPECT_EQ(wlTestNarrow(caption), "&Diameter");
    EXPECT_TRUE(IsWindowVisible(page.controls[1]->window));
    EXPECT_TRUE(IsWindowVisible(page.captionBoxes[1]));
    EXPECT_EQ(At(page.captionBoxes[0]).Width(), 300 - 16);  // re-stacked boxes keep four margins
    int h = WndParam::FontMetrics(page.font).tmHeight;
    int c = page.controls[0]->height;
    EXPECT_EQ(At(page.captionBoxes[1]).top, 4 + 24 + c + h);
}

// Resizing the page alone re-fits the rows: at 250 the control is 250 - 16, the caption box 250 -
// 8 and Done 250 - 32.
TEST_F(Rows, WidthFollowsThePage)
{
    Build();
    SetWindowPos(page.window, nullptr, 0, 0, 250, 400, SWP_NOZORDER);
    EXPECT_EQ(At(page.controls[0]->window).Width(), 234);
    EXPECT_EQ(At(page.captionBoxes[0]).Width(), 242);
    EXPECT_EQ(At(page.doneButton).Width(), 218);
}

// Destroying the page's window empties its control and caption lists and drops its font, without
// EndTool or a rebuild.
TEST_F(Rows, DestroyedWithThePage)
{
    Build();
    DestroyWindow(page.window);
    EXPECT_EQ(page.controls.GetCount(), 0u);
    EXPECT_EQ(page.captionBoxes.GetCount(), 0u);
    EXPECT_EQ(page.font, nullptr);
}

}  // namespace
