// Splitting in the real program: a surface object of two patches far apart, opened from a model
// the test writes, becomes two objects by its solid-kernel bodies and by its surfaces, and Undo
// brings the one object back; an object of one piece stays and the user is told why.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <string>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "UI/App/tests/run/OrdalisSplitModel.h"

namespace {

constexpr UINT kLoadFile = 1025, kDocumentState = WM_APP + 5;
constexpr UINT kSelectAll = 40071, kUndo = 40023, kSplitSolids = 40195, kSplitEntities = 40199;
constexpr UINT kTextOnePiece = 1679;
enum { DOC_ROOT_CHILDREN };

// The model written where the program can open it; empty when it could not be.
std::u16string PatchModel(int patches)
{
    const std::u16string path = TempPath(u"split patches.ord");
    char* unix = wine_get_unix_file_name(W(path));
    if (!unix)
        return u"";
    const bool written = OrdalisWritePatchModel(unix, patches);
    HeapFree(GetProcessHeap(), 0, unix);
    return written ? path : u"";
}

class OrdalisSplit : public ::testing::TestWithParam<UINT> {
protected:
    LRESULT Objects() { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0); }
    // The program with the model open and its object selected.
    void Open(OrdalisProcess& run, int patches)
    {
        const std::u16string model = PatchModel(patches);
        ASSERT_FALSE(model.empty());
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        SendMessageW(frame, kLoadFile, GlobalAddAtomW(W(model)), 0);
        ASSERT_TRUE(WaitUntil([&] { return Objects() == 1; }));
        SendMessageW(frame, WM_COMMAND, kSelectAll, 0);
    }
    HWND frame = nullptr;
};

TEST_P(OrdalisSplit, TwoPiecesBecomeTwoObjectsAndUndoJoinsThem)
{
    OrdalisProcess run(u"");
    Open(run, 2);
    if (HasFatalFailure())
        return;
    // A refusal would show a box; the split shows none.
    PostMessageW(frame, WM_COMMAND, GetParam(), 0);
    const bool split = WaitUntil([&] { return Objects() == 2; });
    EXPECT_TRUE(split);
    if (HWND box = split ? nullptr : WaitForDialog(run)) {
        ADD_FAILURE() << Narrow(BoxText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    PostMessageW(frame, WM_COMMAND, kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return Objects() == 1; }));
    Close(run, frame);
}

TEST_F(OrdalisSplit, AnObjectOfOnePieceStaysAndTheUserIsToldWhy)
{
    OrdalisProcess run(u"");
    Open(run, 1);
    if (HasFatalFailure())
        return;
    PostMessageW(frame, WM_COMMAND, kSplitSolids, 0);
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Narrow(BoxText(box)), ResourceText(kTextOnePiece));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Objects(), 1);
    Close(run, frame);
}

INSTANTIATE_TEST_SUITE_P(BodiesAndSurfaces, OrdalisSplit, ::testing::Values(kSplitSolids, kSplitEntities));

}  // namespace
