// The text controls: a string edit, and a file name edit with a Browse button. Text is taken
// when the field is left; a file chosen inside the parameter's folder is kept relative to it.
#include <string>

#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamLayout.h"
#include "UI/Views/calc/ParamPath.h"
#include "core/kglString.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

namespace {

// Control id of the Browse button, so WM_COMMAND can tell its clicks from those of the edit field
// (kParamEditId).
const int kBrowseId = 101;
// nMaxFile gets this count, while the path buffer has one more zero-filled WCHAR beyond it, so the
// dialog's text always ends in a zero.
const int kPathCapacity = 255;

// The application's string copy is 16-bit text, so it is passed to the wide Win32 calls as WCHAR
// without conversion.
const WCHAR* Text(uint32_t id)
{
    return reinterpret_cast<const WCHAR*>(kglGetApplication()->LoadStringCopy(id));
}

// Reads the parameter's untyped value pointer as a kglString; both controls here read and write
// their text only through this.
kglString& StringValue(kglMTParameter& param)
{
    return *static_cast<kglString*>(param.value);
}

}  // namespace

// Browse opens the dialog through this pointer, which can be set to any function of the same
// signature.
BOOL(WINAPI* WndParam_File::openFileDialog)(OPENFILENAMEW*) = GetOpenFileNameW;

void WndParam_String::CreateChildren()
{
    // A read-only parameter gets a centred, unbordered field outside the tab order; an editable
    // one scrolls sideways, has a border and takes Tab.
    DWORD style = ParamReadOnly(*param) ? ES_CENTER | ES_READONLY : ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    edit = AddChild(L"edit", L"", style, ParamReadOnly(*param) ? WS_EX_STATICEDGE : 0, kParamEditId);
    SubclassEdit(edit);
}

void WndParam_String::Measure(int)
{
    // The height is that of the edit field alone; WM_SETFONT sets editHeight before it calls
    // Measure.
    height = editHeight;
}

void WndParam_String::Layout(int width)
{
    // The field spans the whole width at the top of the control.
    SetWindowPos(edit, nullptr, 0, 0, width, editHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndParam_String::Refresh(int)
{
    const char16_t* text = StringValue(*param).GetBuffer();
    // A string with no buffer yet shows as an empty field.
    SetWindowTextW(edit, reinterpret_cast<const WCHAR*>(text ? text : u""));
}

void WndParam_String::TakeText()
{
    std::u16string text = FieldText(edit);
    kglString& value = StringValue(*param);
    // A parameter that holds no text yet takes the field's, even an empty one.
    if (value.GetBuffer() && value.EqualsText(text.c_str()))
        return;
    // When the store refuses the text, no macro is written and nobody is told.
    if (!value.Set(text.c_str()))
        return;
    // The macro is written before listeners are notified.
    WriteMacro(MacroCode(), 0, text.c_str());
    NotifyChanged();
}

LRESULT WndParam_String::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        CreateChildren();
        break;
    case WM_SETFONT: {
        int fontHeight = FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight;
        // editHeight is set first, because Measure builds the control's height on it.
        editHeight = ParamEditHeight(fontHeight, GetSystemMetrics(SM_CYEDGE));
        Measure(fontHeight);
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        // The new client width is in the low word of lParam.
        Layout(LOWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) != kParamEditId)
            break;
        // Typed letters belong to the field while it has the focus, not to the shortcuts.
        if (HIWORD(wParam) == EN_SETFOCUS) {
            kglGetApplication()->EnableShortcuts(0);
            kglGetApplication()->EnableExtraAccelerators(0);
        } else if (HIWORD(wParam) == EN_KILLFOCUS) {
            kglGetApplication()->EnableShortcuts(1);
            kglGetApplication()->EnableExtraAccelerators(1);
            // The text is taken only after the shortcuts are back, when the focus leaves the
            // field.
            TakeText();
        }
        return 0;
    case WM_PARAM_BEGIN_INPUT:
        // The begin and done messages only raise and clear the parameter's input flag.
        param->inputActive = 1;
        return 0;
    case WM_PARAM_INPUT_DONE:
        param->inputActive = 0;
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}

void WndParam_File::CreateChildren()
{
    WndParam_String::CreateChildren();
    // The Browse button comes after the edit field that the string control makes.
    browseButton = AddChild(L"button", Text(1391), BS_PUSHBUTTON | WS_TABSTOP, 0, kBrowseId);
}

void WndParam_File::Measure(int fontHeight)
{
    // Example: a font height of 16 gives h = 24, buttonHeight 28; with editHeight 22 the control
    // is 22 + 28 + 4 = 54 high. An h below -3 would make h + 4 negative, so it becomes 0.
    int h = 3 * fontHeight / 2;
    buttonHeight = h < -3 ? 0 : h + 4;
    height = editHeight + buttonHeight + 4;
}

void WndParam_File::Layout(int width)
{
    WndParam_String::Layout(width);
    // The button sits 4 pixels below the field with 16-pixel margins; a width of 200 gives x 16
    // and width 168.
    SetWindowPos(browseButton, nullptr, 16, editHeight + 4, width - 32, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndParam_File::Browse()
{
    // The filter's parts are separated by '|'; the dialog wants each ended by a zero and the
    // list by another.
    const char16_t* filter = param->fileFilter ? param->fileFilter : kglGetApplication()->LoadStringCopy(1392);
    // Example: "Text|*.txt" becomes "Text\0*.txt\0\0". With no filter at all, the list is just the
    // two zeros.
    std::u16string filters(filter ? filter : u"");
    for (char16_t& c : filters)
        if (c == u'|')
            c = 0;
    filters.push_back(0);
    filters.push_back(0);
    WCHAR path[kPathCapacity + 1] = {};
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = window;
    request.lpstrFilter = reinterpret_cast<const WCHAR*>(filters.c_str());
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = kPathCapacity;
    request.lpstrInitialDir = reinterpret_cast<const WCHAR*>(param->initialFolder);
    // The chosen file and its folder must exist, and the process's current directory stays as it
    // was.
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!openFileDialog(&request))
        return;
    // The dialog's path is passed through ParamPathUnderFolder with the parameter's initial folder
    // before it is stored.
    const char16_t* chosen = ParamPathUnderFolder(reinterpret_cast<const char16_t*>(path), param->initialFolder);
    if (!StringValue(*param).Set(chosen))
        return;
    // Unlike TakeText, this path writes no macro; it only shows the new text and notifies.
    Refresh(0);
    NotifyChanged();
}

LRESULT WndParam_File::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only the Browse button's clicks are handled here; the edit field, sizing and fonts go to the
    // string control.
    if (msg == WM_COMMAND && LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
        Browse();
        return 0;
    }
    return WndParam_String::DefProc(hwnd, msg, wParam, lParam);
}
