// The main frame's macro commands: recording on and off, playing a macro file, and the two
// commands of the recording menu (stop, add a tutorial message).
#include "UI/App/WndFrame.h"

#include <commdlg.h>

#include <string>

#include "UI/App/App.h"
#include "UI/App/AppFileDialogs.h"
#include "UI/App/shell/MacroRecorder.h"
#include "UI/WindowLib/wlDialog.h"

// The text of a tutorial message the recording menu adds.
class DlgMacroMessage : public wlDialog {
public:
    int GetTemplate() override { return 711; }
    INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
            GetDlgItemTextW(hwnd, kTextField, messageText, kMessageLength);
        return wlDialog::DialogProc(hwnd, msg, wParam, lParam);
    }

    static constexpr int kTextField = 1101, kMessageLength = 1024;
    WCHAR messageText[kMessageLength] = {};
};

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_macros {

enum : UINT { MACRO_RECORD = 600, MACRO_PLAY = 40194, MACRO_STOP_RECORDING = 40191, MACRO_ADD_MESSAGE = 40192 };
constexpr DWORD kDialogFlags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr int kNameBuffer = 255;

// The file the user names in the dialog, empty when cancelled.
std::u16string AskMacroFile(HWND owner, bool save)
{
    WCHAR file[kNameBuffer + 1] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file;
    dialog.nMaxFile = kNameBuffer;
    dialog.Flags = kDialogFlags | (save ? 0 : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    dialog.lpfnHook = AppCentringHook;
    if (save) {
        lstrcpyW(file, L"Default.qmMac");
        dialog.lpstrTitle = L"Save Macro";
        if (!GetSaveFileNameW(&dialog))
            return {};
    } else {
        dialog.lpstrFilter = L"Macro files (*.qmMac)\0*.qmMac\0";
        dialog.nFilterIndex = 1;
        if (!GetOpenFileNameW(&dialog))
            return {};
    }
    return reinterpret_cast<const char16_t*>(file);
}

}  // namespace frame_macros

int WndFrame::OnMacroCommand(UINT id)
{
    using namespace frame_macros;
    App& app = *theApp;
    switch (id) {
    case MACRO_RECORD:
        if (app.macroRecording) {
            app.StopMacroRecording();
        } else {
            const std::u16string chosen = AskMacroFile(window, true);
            if (!chosen.empty())
                app.StartMacroRecording(MacroRecorder::FileName(chosen).c_str());
        }
        return 1;
    case MACRO_PLAY: {
        if (SendMessageW(window, WM_COMMAND, kAppCommandNew, 1))
            return 1;
        const std::u16string chosen = AskMacroFile(window, false);
        if (!chosen.empty())
            app.PlayMacro(chosen.c_str());
        return 1;
    }
    case MACRO_STOP_RECORDING:
        app.StopMacroRecording();
        return 1;
    case MACRO_ADD_MESSAGE: {
        DlgMacroMessage dialog;
        if (dialog.DoModal(window, app.resourceModule, nullptr) == IDOK)
            MacroRecorder::WriteText(reinterpret_cast<const char16_t*>(dialog.messageText));
        return 1;
    }
    }
    return 0;
}
