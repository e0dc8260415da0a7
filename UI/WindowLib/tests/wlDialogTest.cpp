// Dialogs: modal end codes, modeless windows, the own-class procedure, item helpers with their
// number formats, the subclassed item procedure and the help protocol.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include <algorithm>
#include <vector>

#include "UI/WindowLib/testres/wl_testres.h"
#include "UI/WindowLib/wlDialog.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/tests/kglVtableSlot.h"

namespace {

// Commands posted to the next dialog that becomes active: a CBT hook stands in for the user.
struct Script {
    std::vector<WPARAM> commands;
    HHOOK hook = nullptr;
    static Script* current;
    // On the first activation on this thread while a Script is current, each pending command is
    // posted to the activated window and the list is emptied, so later activations get nothing.
    // The posted messages wait until the dialog's own message loop runs.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current && !current->commands.empty()) {
            for (WPARAM c : current->commands) PostMessageW(HWND(wParam), WM_COMMAND, c, 0);
            current->commands.clear();
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    explicit Script(std::vector<WPARAM> c) : commands(std::move(c)) {
        current = this;
        // The hook is installed for the current thread only.
        hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~Script() {
        // Unhooking and clearing current keep later dialogs from being scripted.
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
};
Script* Script::current = nullptr;

struct HelpCall {
    UINT command;
    ULONG_PTR data;
    std::string file;
};
std::vector<HelpCall> gHelpCalls;
// Stands in for the help viewer: it records the command, data and file instead of opening help,
// and reports success.
BOOL RecordHelp(HWND, const WCHAR* file, UINT command, ULONG_PTR data) {
    gHelpCalls.push_back({command, data, wlTestNarrow(file)});
    return TRUE;
}

class TestDialog : public wlDialog {
public:
    explicit TestDialog(int id, int context = -1) : id(id), context(context) {}
    int GetTemplate() override { return id; }
    int GetHelpContext() override { return context; }
    const WCHAR* GetClassName() override { return className; }
    // Records the style and class name at WM_INITDIALOG and every WM_COMMAND wParam. The message
    // then goes to the base procedure, which decides the end codes.
    INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_INITDIALOG) {
            style = GetWindowLongW(hwnd, GWL_STYLE);
            WCHAR name[64];
            GetClassNameW(hwnd, name, 64);
            windowClass = wlTestNarrow(name);
        }
        if (msg == WM_COMMAND) commands.push_back(wParam);
        return wlDialog::DialogProc(hwnd, msg, wParam, lParam);
    }
    int id, context;
    const WCHAR* className = nullptr;
    LONG style = 0;
    std::string windowClass;
    std::vector<WPARAM> commands;
};

class wlDialogs : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateTopLevel(wlTestModule(), L"owner"));
        // wlHelpViewer is an assignable function pointer, and pointing it here sends every help
        // request into gHelpCalls.
        wlHelpViewer = RecordHelp;
        gHelpCalls.clear();
    }
    void TearDown() override {
        // Clearing the help file means the next test starts with no file.
        wlHelpSetFile(nullptr);
        wlTestDrain();
    }
    wlWindow owner;
};

TEST_F(wlDialogs, OperationsInTableOrder) {
    // Fixes the virtual-table positions of three operations.
    EXPECT_EQ(kglVtableSlot(&wlDialog::GetTemplate), 6u);
    EXPECT_EQ(kglVtableSlot(&wlDialog::GetHelpContext), 9u);
    EXPECT_EQ(kglVtableSlot(&wlDialog::SetInstance), 15u);
}

TEST_F(wlDialogs, ModalEndCodes) {
    {
        Script s({IDOK});
        TestDialog d(IDD_NUMBERS);
        // IDOK ends the dialog with 1, and the dialog's window member is null again afterwards.
        EXPECT_EQ(d.DoModal(owner, wlTestModule(), nullptr), 1);
        EXPECT_EQ(d.window, nullptr);
        EXPECT_TRUE(d.style & DS_3DLOOK);
    }
    {
        // A notification from control 1 is not OK.
        Script s({MAKEWPARAM(IDOK, EN_CHANGE), IDCANCEL});
        TestDialog d(IDD_NUMBERS);
        // IDCANCEL ends with 2. The EN_CHANGE notification carrying ID IDOK did reach DialogProc
        // without ending the dialog.
        EXPECT_EQ(d.DoModal(owner.window, wlTestModule(), nullptr), 2);
        EXPECT_NE(std::find(d.commands.begin(), d.commands.end(), MAKEWPARAM(IDOK, EN_CHANGE)),
                  d.commands.end());
    }
    {
        // The template from the stand-in resource module, the class module the owner's.
        HMODULE resources = LoadLibraryW(L"wl_testres.dll.so");
        ASSERT_TRUE(resources);
        Script s({IDCANCEL});
        TestDialog d(IDD_NUMBERS);
        // The template comes from the separately loaded module while the owner stays the test
        // window, and IDCANCEL still ends with 2.
        EXPECT_EQ(d.DoModal(owner.window, resources, nullptr), 2);
        FreeLibrary(resources);
    }
    // An unknown template number and a null owner both make DoModal answer -1, and a null owner
    // makes CreateModeless answer null.
    TestDialog unknown(4711);
    EXPECT_EQ(unknown.DoModal(owner.window, wlTestModule(), nullptr), -1);
    TestDialog orphan(IDD_NUMBERS);
    EXPECT_EQ(orphan.DoModal(nullptr, wlTestModule(), nullptr), -1);
    EXPECT_EQ(orphan.CreateModeless(nullptr, wlTestModule(), nullptr), nullptr);
}

TEST_F(wlDialogs, OwnWindowClass) {
    Script s({IDOK});
    TestDialog d(IDD_OWNCLASS);
    d.className = L"wlTestDialogClass";
    // RegisterClass with a null module answers 0.
    EXPECT_EQ(d.RegisterClass(nullptr), 0);
    EXPECT_EQ(d.DoModal(owner.window, wlTestModule(), nullptr), 1);
    // After the modal run, the class is found in the test module with wlDialogClassProc and
    // DLGWINDOWEXTRA extra bytes, the room a dialog class needs.
    EXPECT_EQ(d.windowClass, "wlTestDialogClass");
    WNDCLASSW wc;
    ASSERT_TRUE(GetClassInfoW(wlTestModule(), L"wlTestDialogClass", &wc));
    EXPECT_EQ(wc.lpfnWndProc, wlDialogClassProc);
    EXPECT_EQ(wc.cbWndExtra, DLGWINDOWEXTRA);
}

TEST_F(wlDialogs, ItemNumbers) {
    TestDialog d(IDD_NUMBERS);
    HWND w = d.CreateModeless(owner, wlTestModule(), nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(d.window, w);

    struct IntCase {
        const WCHAR* text;
        int ok, value;
    } ints[] = {
        {L"42 mm", 1, 42},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L" -7", 1, -7},
    };
    // GetItemInt skips leading blanks and reads a leading integer, ignoring trailing text ("42 mm"
    // gives 42). When no digits lead ("abc", empty), it answers 0 and sets the value to 0.
    for (const IntCase& c : ints) {
        d.SetItemText(IDC_EDIT, c.text);
        int v = 99;
        EXPECT_EQ(d.GetItemInt(IDC_EDIT, &v), c.ok) << wlTestNarrow(c.text);
        EXPECT_EQ(v, c.value) << wlTestNarrow(c.text);
    }
    // Only the first 253 characters are read: 252 blanks and "4".
    WCHAR longText[300];
    for (int i = 0; i < 252; i++) longText[i] = L' ';
    lstrcpyW(longText + 252, L"42");
    d.SetItemText(IDC_EDIT, longText);
    int v = 0;
    EXPECT_EQ(d.GetItemInt(IDC_EDIT, &v), 1);
    // 252 blanks plus one character make 253, so only "4" of "42" is read.
    EXPECT_EQ(v, 4);

    double x = 0;
    d.SetItemText(IDC_EDIT, L"1e-3");
    // Exponent form is accepted. "3,5" is read up to the comma, giving 3, and "nan" is refused
    // with x set to 0.
    EXPECT_EQ(d.GetItemDouble(IDC_EDIT, &x), 1);
    EXPECT_DOUBLE_EQ(x, 0.001);
    d.SetItemText(IDC_EDIT, L"3,5");
    EXPECT_EQ(d.GetItemDouble(IDC_EDIT, &x), 1);
    EXPECT_DOUBLE_EQ(x, 3);
    d.SetItemText(IDC_EDIT, L"nan");
    EXPECT_EQ(d.GetItemDouble(IDC_EDIT, &x), 0);
    EXPECT_EQ(x, 0.0);

    WCHAR text[64];
    // The output matches the %g format followed by the optional suffix: 0.1 becomes "0.1 mm" and
    // 1234567 becomes "1.23457e+06". SetItemInt appends its suffix directly.
    d.SetItemDouble(IDC_EDIT, 0.1, L" mm");
    d.GetItemText(IDC_EDIT, text, 64);
    EXPECT_EQ(wlTestNarrow(text), "0.1 mm");
    d.SetItemDouble(IDC_EDIT, 1234567, nullptr);
    d.GetItemText(IDC_EDIT, text, 64);
    EXPECT_EQ(wlTestNarrow(text), "1.23457e+06");
    d.SetItemInt(IDC_EDIT, -12, L"%");
    d.GetItemText(IDC_EDIT, text, 64);
    EXPECT_EQ(wlTestNarrow(text), "-12%");
}

TEST_F(wlDialogs, ItemHelpersAndModelessLifetime) {
    auto* d = new TestDialog(IDD_NUMBERS);
    HWND w = d->CreateModeless(owner.window, wlTestModule(), nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(GetParent(d->GetItem(IDC_CHECK)), w);
    d->CheckButton(IDC_CHECK, BST_CHECKED);
    EXPECT_EQ(d->IsButtonChecked(IDC_CHECK), UINT(BST_CHECKED));
    d->EnableItem(IDC_CHECK, FALSE);
    EXPECT_FALSE(IsWindowEnabled(d->GetItem(IDC_CHECK)));
    d->SendItemMessage(IDC_EDIT, WM_SETTEXT, 0, LPARAM(L"sent"));
    WCHAR text[16];
    // GetItemText answers the number of characters copied, 4 for "sent".
    EXPECT_EQ(d->GetItemText(IDC_EDIT, text, 16), 4u);
    EXPECT_EQ(d->SetInstance(LONG_PTR(wlTestModule())), LONG_PTR(wlTestModule()));
    delete d;  // a modeless dialog goes with its object
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(wlDialogs, SubclassedEditSelectsAndMovesTheFocus) {
    TestDialog d(IDD_NUMBERS);
    ASSERT_TRUE(d.CreateModeless(owner.window, wlTestModule(), nullptr));
    ShowWindow(d.window, SW_SHOW);
    // SubclassItem replaces the edit's window procedure with wlDialogItemProc.
    d.SubclassItem(IDC_EDIT);
    HWND edit = d.GetItem(IDC_EDIT);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), LONG_PTR(wlDialogItemProc));
    d.SetItemText(IDC_EDIT, L"hello");
    d.FocusItem(IDOK);
    // Moving the focus away and back through FocusItem selects all five characters, 0 to 5.
    d.FocusItem(IDC_EDIT);
    ASSERT_EQ(GetFocus(), edit);
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
    // With the focus already in the edit, a click activation answers plain MA_ACTIVATE.
    EXPECT_EQ(SendMessageW(edit, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATE);

    // Tab in the subclassed edit moves the focus to the next control, IDC_CHECK.
    SendMessageW(edit, WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), d.GetItem(IDC_CHECK));
    bool (*keep)() = wlIsShiftHeld;
    // Forcing wlIsShiftHeld to answer true makes Tab act as Shift+Tab. The original function is
    // put back afterwards.
    wlIsShiftHeld = [] { return true; };
    SendMessageW(d.GetItem(IDC_CHECK), WM_CHAR, VK_TAB, 0);  // not subclassed: its own handling
    SetFocus(edit);
    SendMessageW(edit, WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), d.GetItem(IDCANCEL));  // Shift+Tab goes backwards, wrapping
    wlIsShiftHeld = keep;

    SetFocus(d.GetItem(IDOK));
    // With the focus elsewhere, a click moves the focus to the edit and is eaten with
    // MA_ACTIVATEANDEAT.
    EXPECT_EQ(SendMessageW(edit, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATEANDEAT);
    EXPECT_EQ(GetFocus(), edit);
    // Return leaves the focus in the edit, and the selection still ends at 5.
    SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(GetFocus(), edit);
    SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(to, 5u);
}

TEST_F(wlDialogs, HelpContextsAndTheViewer) {
    // Popping an empty context stack answers -1.
    EXPECT_EQ(wlHelpPopContext(), -1);
    {
        // No help file: the help button asks nothing.
        Script s({IDC_HELPBUTTON, IDOK});
        TestDialog d(IDD_HELP, 77);
        EXPECT_EQ(d.DoModal(owner.window, wlTestModule(), nullptr), 1);
        EXPECT_TRUE(gHelpCalls.empty());
    }
    // With a file set, the help button asks the viewer for HELP_CONTEXT with the dialog's context
    // 77 and that file.
    wlHelpSetFile(L"C:\\help\\ordalis.hlp");
    {
        Script s({IDC_HELPBUTTON, IDOK});
        TestDialog d(IDD_HELP, 77);
        EXPECT_EQ(d.DoModal(owner.window, wlTestModule(), nullptr), 1);
        ASSERT_EQ(gHelpCalls.size(), 1u);
        EXPECT_EQ(gHelpCalls[0].command, UINT(HELP_CONTEXT));
        EXPECT_EQ(gHelpCalls[0].data, 77u);
        EXPECT_EQ(gHelpCalls[0].file, "C:\\help\\ordalis.hlp");
    }
    EXPECT_EQ(wlHelpPopContext(), -1);  // the dialog popped what it pushed
    {
        Script s({IDC_HELPBUTTON, IDOK});
        // A dialog with the default context of -1 asks for HELP_INDEX instead.
        TestDialog d(IDD_HELP);
        d.DoModal(owner.window, wlTestModule(), nullptr);
        EXPECT_EQ(gHelpCalls.back().command, UINT(HELP_INDEX));
    }
    // With the stack empty, wlHelpShow asks for the index; after context 5 is pushed, it passes 5
    // as the data.
    wlHelpShow();
    EXPECT_EQ(gHelpCalls.back().command, UINT(HELP_INDEX));
    wlHelpPushContext(5);
    wlHelpShow();
    EXPECT_EQ(gHelpCalls.back().data, 5u);
    EXPECT_EQ(wlHelpPopContext(), 5);
    // wlHelpQuit sends HELP_QUIT once. The second call sends nothing because help is no longer
    // open.
    wlHelpQuit();
    EXPECT_EQ(gHelpCalls.back().command, UINT(HELP_QUIT));
    size_t calls = gHelpCalls.size();
    wlHelpQuit();  // help is no longer open
    EXPECT_EQ(gHelpCalls.size(), calls);

    // A path longer than the help buffer names no file.
    WCHAR tooLong[400];
    for (int i = 0; i < 399; i++) tooLong[i] = L'a';
    tooLong[399] = 0;
    wlHelpSetFile(tooLong);
    wlHelpShow();
    // The 399-character path clears the file, so wlHelpShow makes no call.
    EXPECT_EQ(gHelpCalls.size(), calls);
}

}  // namespace
