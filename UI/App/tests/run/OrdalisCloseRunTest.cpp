// The real program closing over a modified model, loading files named by another instance that
// cannot be read, and the recording menu's commands: each time the user is asked or told, and
// the program goes on.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <string>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

constexpr UINT kDocumentState = WM_APP + 5, kLoadFile = 1025, kVersion = 1130, kNewObject = 10005;
constexpr UINT kRecordMacro = 600, kStopRecording = 40191, kAddMessage = 40192;
constexpr int kMessageField = 1101;
enum { DOC_ROOT_CHILDREN, DOC_MODIFIED, DOC_CAMERAS };

TEST(OrdalisClose, AModifiedModelAsksFirstAndCancelKeepsIt)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, kNewObject, 0);
    SendMessageW(frame, WM_COMMAND, kNewObject, 0);
    ASSERT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(AnswerSaveQuestion(run, IDCANCEL));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kVersion, 0, 0) == 234884993; }));
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 1);

    // Not saving closes the program.
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(AnswerSaveQuestion(run, IDNO));
    EXPECT_EQ(run.ExitCode(), 0);
}

// The box the load message shows, answered with OK; its text, empty when none showed.
std::string LoadAndDismiss(OrdalisProcess& run, HWND frame, const std::u16string& name)
{
    PostMessageW(frame, kLoadFile, GlobalAddAtomW(W(name)), 0);
    HWND box = WaitForDialog(run);
    if (!box)
        return {};
    const std::string text = Narrow(BoxText(box));
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
}

TEST(OrdalisLoad, AFileThatCannotBeReadIsToldAndLeavesANewModel)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, kNewObject, 0);

    // A missing file and a name without extension are told before the model is touched.
    const std::u16string missing = u"Z:\\no\\such\\model.ord<19>";
    EXPECT_EQ(LoadAndDismiss(run, frame, missing), ResourceText(1481, missing));
    EXPECT_EQ(LoadAndDismiss(run, frame, u"Z:\\no\\extension"), ResourceText(1481, u"Z:\\no\\extension"));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0) == 1; }));

    // A file that is no model: after the save question the load fails, says so and leaves an
    // unmodified new model with its cameras.
    const std::u16string broken = WriteTempFile(u"ordalis-broken.ord", "not a model at all\n");
    PostMessageW(frame, kLoadFile, GlobalAddAtomW(W(broken)), 0);
    ASSERT_TRUE(AnswerSaveQuestion(run, IDNO));
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(BoxText(box).empty());
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_CAMERAS, 0) == 7; }));
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 0);
    Close(run, frame);
}

// The recording menu's commands as its items give them: a tutorial message written through its
// dialog, then the recording stopped.
TEST(OrdalisMacroMenu, AMessageTypedInItsDialogIsRecordedAndStopEndsTheRecording)
{
    const std::u16string macro = TempPath(u"ordalis-message.qmMac");
    DeleteFileW(W(macro));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    HWND save = WaitForDialog(run);
    ASSERT_NE(save, nullptr);
    SetDlgItemTextW(save, 0x47c, W(macro));  // the file name box
    SendMessageW(save, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(W(macro)) != INVALID_FILE_ATTRIBUTES; }));

    PostMessageW(frame, WM_COMMAND, kAddMessage, 0);
    HWND dialog = WaitForDialog(run);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, kMessageField, L"Now pick a curve");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    PostMessageW(frame, WM_COMMAND, kStopRecording, 0);
    EXPECT_TRUE(WaitUntil([&] {
        WCHAR title[64] = {};
        GetWindowTextW(frame, title, 64);
        return lstrcmpW(title, L"Recording a macro...") != 0;
    }));
    // The file is UTF-16: the message line and the end mark, byte by byte.
    std::string expected;
    for (char c : std::string("6 Now pick a curve"))
        expected += std::string{c, '\0'};
    const std::string text = FileStart(macro, 4096);
    EXPECT_NE(text.find(expected), std::string::npos);
    EXPECT_NE(text.find(std::string("#\0", 2)), std::string::npos);
    Close(run, frame);
}

}  // namespace
