// The layer commands in the real program, sent as the model menu sends them: new objects go onto
// the current layer, selecting them marks it, and the marked layers are hidden, locked, shown,
// coloured and deleted with what lies on them, the boxes asking first.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

constexpr UINT kDocumentState = WM_APP + 5, kSelectionState = WM_APP + 6;
constexpr WPARAM kRootChildren = 0, kLayerCount = 1, kCurrentLayer = 2, kLayerState = 100;
constexpr UINT kNewLeafKind5 = 10005, kSelectAll = 40071, kNewLayer = 40156, kDeleteLayers = 40166,
               kLayerColour = 40163, kShowLayers = 40161, kHideLayers = 40164, kLockLayers = 40162;
constexpr UINT kTextAllMarked = 139, kTextDeleteLayers = 1448;

class OrdalisLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (frame)
            Close(run, frame);
    }
    void Command(UINT id) { SendMessageW(frame, WM_COMMAND, id, 0); }
    LRESULT Selection(WPARAM fact) { return SendMessageW(frame, kSelectionState, fact, 0); }
    LRESULT Children() { return SendMessageW(frame, kDocumentState, kRootChildren, 0); }
    // Posts the command, waits for its box and answers it; the box's text comes back.
    std::string AnswerBox(UINT id, int answer)
    {
        PostMessageW(frame, WM_COMMAND, id, 0);
        HWND box = WaitForDialog(run);
        if (!box)
            return "";
        const std::string text = Narrow(BoxText(box));
        PostMessageW(box, WM_COMMAND, answer, 0);
        WaitUntil([&] { return !IsWindow(box); });
        return text;
    }

    OrdalisProcess run{u""};
    HWND frame = nullptr;
};

TEST_F(OrdalisLayers, TheLayerOfTheSelectionIsHiddenLockedShownAndDeletedWithItsObjects)
{
    ASSERT_EQ(Selection(kLayerCount), 1);
    Command(kNewLayer);
    ASSERT_EQ(Selection(kCurrentLayer), 1);
    Command(kNewLeafKind5);
    Command(kSelectAll);
    ASSERT_EQ(Children(), 1);

    const struct {
        UINT command;
        LRESULT state;
    } states[] = {{kHideLayers, 1}, {kHideLayers, 0}, {kLockLayers, 2}, {kHideLayers, 1}, {kShowLayers, 0}};
    for (const auto& s : states) {
        Command(s.command);
        EXPECT_EQ(Selection(kLayerState + 1), s.state) << s.command;
        EXPECT_EQ(Selection(kLayerState), 0);
    }

    // No keeps everything, yet the layer left unmarked is current.
    EXPECT_EQ(AnswerBox(kDeleteLayers, IDNO), ResourceText(kTextDeleteLayers));
    EXPECT_EQ(Selection(kLayerCount), 2);
    EXPECT_EQ(Selection(kCurrentLayer), 0);
    EXPECT_EQ(Children(), 1);

    Command(kNewLayer);
    Command(kSelectAll);
    EXPECT_EQ(AnswerBox(kDeleteLayers, IDYES), ResourceText(kTextDeleteLayers));
    EXPECT_TRUE(WaitUntil([&] { return Children() == 0; }));
    EXPECT_EQ(Selection(kLayerCount), 2);
    EXPECT_EQ(Selection(kCurrentLayer), 0);
    EXPECT_EQ(Selection(0), 0);  // nothing selected
}

TEST_F(OrdalisLayers, EveryLayerMarkedDeletesNothing)
{
    Command(kNewLeafKind5);
    Command(kSelectAll);
    EXPECT_EQ(AnswerBox(kDeleteLayers, IDOK), ResourceText(kTextAllMarked));
    EXPECT_EQ(Selection(kLayerCount), 1);
    EXPECT_EQ(Children(), 1);
}

TEST_F(OrdalisLayers, TheColourDialogOpensOnAMarkedLayerOnly)
{
    PostMessageW(frame, WM_COMMAND, kLayerColour, 0);
    Command(kNewLayer);  // handled after the colour command: no dialog came in between
    EXPECT_EQ(Selection(kLayerCount), 2);
    DialogSearch none{run.process.dwProcessId, nullptr};
    EnumWindows(FindDialog, LPARAM(&none));
    EXPECT_EQ(none.found, nullptr);

    Command(kNewLeafKind5);
    Command(kSelectAll);
    PostMessageW(frame, WM_COMMAND, kLayerColour, 0);
    HWND dialog = WaitForDialog(run);
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(Selection(kLayerCount), 2);
}

}  // namespace
