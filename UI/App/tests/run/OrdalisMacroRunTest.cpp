// Macros in the real program: commands recorded into a macro file through the menu's dialog,
// then played back into a new document, which ends as the recorded one did.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "UI/App/tests/run/OrdalisProcess.h"

namespace {

// The control program's questions.
constexpr UINT kDocumentState = WM_APP + 5, kSelectionState = WM_APP + 6;
// The wParam facts for kDocumentState and kSelectionState, as the tests below read them.
enum { DOC_ROOT_CHILDREN = 0, DOC_MODIFIED = 1 };
enum { SEL_COUNT = 0, SEL_LAYERS = 1, SEL_CURRENT_LAYER = 2, SEL_SNAP_FLAGS = 4 };
// kLoadFile takes a global atom naming a file in wParam. Given a macro file, the frame starts
// playing it before the send returns.
constexpr UINT kRecordMacro = 600, kSaveAs = 40019, kNew = 40020, kLoadFile = 1025;
constexpr UINT kNewGroup = 40022, kNewLayer = 40156, kSelectAll = 40071, kGroupSelection = 40049, kGridPlane0 = 40131;
constexpr DWORD kPlaybackMs = 60000;
constexpr UINT kViewWindow = WM_APP + 24;
constexpr int kTopView = 2;

std::u16string Title(HWND frame)
{
    WCHAR text[256] = {};
    GetWindowTextW(frame, text, 256);
    return U(text);
}

// Names the file in the dialog the posted command opens.
void AnswerFileDialog(const OrdalisProcess& run, const std::u16string& path)
{
    HWND dialog = WaitForDialog(run);
    // An ASSERT inside this void helper returns only from the helper, so the calling test carries
    // on after a missing dialog.
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, 0x47c, W(path));  // the file name box
    // OK is sent rather than posted, so the dialog has taken the name before this returns.
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void SaveAs(const OrdalisProcess& run, HWND frame, const std::u16string& path)
{
    // The old file is deleted first, so the wait below sees the new file's header and not a
    // leftover one.
    DeleteFileW(W(path));
    PostMessageW(frame, WM_COMMAND, kSaveAs, 0);
    AnswerFileDialog(run, path);
    // A played macro leaves the document unmodified already: the file itself says the save is done.
    EXPECT_TRUE(WaitUntil([&] { return FileStart(path, 24) == "Varnoxilander model file"; }));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0) == 0; }));
}

// The tree and layer facts the test compares.
std::vector<LRESULT> Facts(HWND frame)
{
    // The order is the root's child count, the layer count and the current layer; tests compare
    // the whole vector.
    return {SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), SendMessageW(frame, kSelectionState, SEL_LAYERS, 0),
            SendMessageW(frame, kSelectionState, SEL_CURRENT_LAYER, 0)};
}

std::u16string Utf16(const std::string& bytes)
{
    std::u16string text;
    // Bytes are read as little-endian pairs, and an odd trailing byte is dropped: the bytes '1', 0
    // give u"1".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    return text;
}

TEST(OrdalisMacro, RecordedCommandsPlayBackIntoANewDocument)
{
    const std::u16string macro = TempPath(u"ordalis-recorded.qmMac"), recorded = TempPath(u"ordalis-recorded.ord"),
                         played = TempPath(u"ordalis-played.ord");
    DeleteFileW(W(macro));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);

    // The dialog's name loses its extension to the macro one.
    PostMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    // The name ends in .txt, but the file checked below is the .qmMac path, made by swapping the
    // extension.
    AnswerFileDialog(run, TempPath(u"ordalis-recorded.txt"));
    ASSERT_TRUE(WaitUntil([&] { return Title(frame) == u"Recording a macro..."; })) << Narrow(Title(frame));
    // Each command is sent, so it has run before the next one is recorded; 40131 is the first grid
    // plane, whose flag is checked below.
    for (UINT command : {kNewGroup, kNewLayer, kSelectAll, kGroupSelection, kGridPlane0})
        SendMessageW(frame, WM_COMMAND, command, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0) == 1; }));
    EXPECT_NE(SendMessageW(frame, kSelectionState, SEL_SNAP_FLAGS, 0) & 1, 0);
    // The record command sent a second time stops the recording and takes the title back.
    SendMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    EXPECT_NE(Title(frame), u"Recording a macro...");
    // The file is UTF-16, with one "10 <command>" line per command, and it ends with '#'.
    EXPECT_EQ(Utf16(FileStart(macro, 4096)), u"10 40022\r\n10 40156\r\n10 40071\r\n10 40049\r\n10 40131\r\n#");
    const std::vector<LRESULT> facts = Facts(frame);
    // Two layers: the one the document starts with and the one kNewLayer added.
    EXPECT_EQ(facts[1], 2);
    SaveAs(run, frame, recorded);

    SendMessageW(frame, WM_COMMAND, kNew, 0);
    ASSERT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
    SendMessageW(frame, kLoadFile, GlobalAddAtomW(W(macro)), 0);
    EXPECT_EQ(Title(frame), u"Playing a macro...");
    // The title is polled every 50 ms, up to kPlaybackMs in all, until playback ends.
    for (DWORD waited = 0; waited < kPlaybackMs && Title(frame) == u"Playing a macro..."; waited += 50)
        Sleep(50);
    ASSERT_NE(Title(frame), u"Playing a macro...");
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(Facts(frame), facts);
    SaveAs(run, frame, played);
    // The two saved files are compared only by size, each read up to 1 MiB.
    EXPECT_EQ(FileStart(played, 1 << 20).size(), FileStart(recorded, 1 << 20).size());
    Close(run, frame);
}

// Presses in a view are recorded relative to the view's centre, in units of its smaller side.
TEST(OrdalisMacro, ViewEventsAreRecorded)
{
    const std::u16string macro = TempPath(u"ordalis-view.qmMac");
    DeleteFileW(W(macro));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    // kViewWindow answers the window handle of the view whose index is in wParam.
    HWND view = HWND(SendMessageW(frame, kViewWindow, kTopView, 0));
    ASSERT_NE(view, nullptr);
    RECT client;
    GetClientRect(view, &client);
    PostMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    AnswerFileDialog(run, macro);
    ASSERT_TRUE(WaitUntil([&] { return Title(frame) == u"Recording a macro..."; })) << Narrow(Title(frame));
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    // The wait ends once a second line starts with "1 2 ", which is the release; the press line
    // begins "0 2 ".
    ASSERT_TRUE(WaitUntil([&] { return Utf16(FileStart(macro, 4096)).find(u"\r\n1 2 ") != std::u16string::npos; }));
    SendMessageW(frame, WM_COMMAND, kRecordMacro, 0);

    const std::string text = Narrow(Utf16(FileStart(macro, 4096)));
    // The scale is the smaller client side. For a client of 400 by 300 the scale is 300, so (10,
    // 20) is written as (10 - 200) / 300 and (20 - 150) / 300, about -0.633 and -0.433.
    const double scale = client.right < client.bottom ? client.right : client.bottom;
    char point[64];
    snprintf(point, sizeof point, " %.14g %.14g\r\n", (10 - client.right / 2.0) / scale, (20 - client.bottom / 2.0) / scale);
    ASSERT_EQ(text.rfind("0 2 ", 0), 0u) << text;
    // The point's text, \r\n included, must end the first line: its start is the first "\r\n" less
    // the point's length plus 2.
    EXPECT_EQ(text.find(point), text.find("\r\n") - strlen(point) + 2) << text;
    EXPECT_EQ(text.substr(text.size() - 1), "#");
    Close(run, frame);
}

// Escape, which the popup that holds the capture translates, stops a macro before its end.
TEST(OrdalisMacro, EscapeStopsPlayback)
{
    std::string presses;
    for (const char* x : {"0.2", "-0.2", "0.2", "-0.2", "0.2", "-0.2"})
        presses += std::string("0 0 1 ") + x + " 0\n1 0 0 " + x + " 0\n";
    std::string bytes;
    for (char c : presses + "10 40022\n")
        bytes += {c, '\0'};
    const std::u16string macro = WriteTempFile(u"ordalis-presses.qmMac", bytes);
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, kLoadFile, GlobalAddAtomW(W(macro)), 0);
    ASSERT_EQ(Title(frame), u"Playing a macro...");
    // FindWindowW searches every top-level window of that class, not only this program's.
    HWND popup = FindWindowW(L"WndControl", nullptr);
    ASSERT_NE(popup, nullptr);
    // The pause lets playback begin before the Escape is posted.
    Sleep(300);
    PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(WaitUntil([&] { return Title(frame) != u"Playing a macro..."; }));
    EXPECT_TRUE(IsWindowEnabled(frame));
    // The macro's last line never ran.
    Sleep(500);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
    Close(run, frame);
}

// A macro file opened while another is being recorded plays nothing.
TEST(OrdalisMacro, NothingPlaysWhileRecording)
{
    // The macro is 16 bytes of UTF-16 text, each character given as its low byte and a zero high
    // byte.
    const std::u16string macro = WriteTempFile(u"ordalis-group.qmMac", std::string("1\0000\000 \0004\0000\0000\0002\0002\000", 16));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    AnswerFileDialog(run, TempPath(u"ordalis-busy.qmMac"));
    ASSERT_TRUE(WaitUntil([&] { return Title(frame) == u"Recording a macro..."; }));
    SendMessageW(frame, kLoadFile, GlobalAddAtomW(W(macro)), 0);
    // The macro is loaded during recording, and the title stays on recording.
    EXPECT_EQ(Title(frame), u"Recording a macro...");
    Sleep(500);
    // After the pause the root is still empty, so the loaded macro ran nothing.
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
    // Recording is stopped before the program is closed.
    SendMessageW(frame, WM_COMMAND, kRecordMacro, 0);
    Close(run, frame);
}

}  // namespace
