// The file dialogs' hooks: centring on the owner and the name following the chosen file type.
#include "UI/App/AppFileDialogs.h"

#include <string>
#include <vector>

#include "UI/App/shell/kglSaveAsName.h"
#include "scene/kglFileFilter.h"

namespace {

constexpr int kFileNameBox = 1148;  // the explorer dialog's file name combo box
constexpr int kNameSize = 256;

void CentreOnOwner(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT o, d;
    if (!owner || !GetWindowRect(owner, &o) || !GetWindowRect(dialog, &d))
        return;
    const int left = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
    const int top = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The typed name made to end in the chosen filter's first extension, written back; on OK the
// full path the dialog put in the record's buffer (the typed name may be relative to the folder
// shown) likewise, with its title.
void FollowType(HWND dialog, OPENFILENAMEW& record, bool ok)
{
    const auto& filters = *reinterpret_cast<const std::vector<int>*>(record.lCustData);
    const int chosen = int(record.nFilterIndex) - 1;
    if (chosen < 0 || chosen >= int(filters.size()))
        return;
    // The filter's own text, which lives as long as the process: the record keeps pointing to it.
    kglFileFilter* filter = kglGetFileFilter(filters[size_t(chosen)]);
    const auto* extension = filter ? reinterpret_cast<const char16_t*>(filter->Do(FF_OP_EXTENSIONS, 1, 0)) : nullptr;
    if (!extension || !*extension)
        return;
    const std::vector<std::u16string> known = kglExportExtensions(filters);
    WCHAR typed[kNameSize] = {};
    GetDlgItemTextW(dialog, kFileNameBox, typed, kNameSize);
    const bool dialogPath = ok && record.lpstrFile && record.nMaxFile && record.lpstrFile[0];
    const WCHAR* base = dialogPath ? record.lpstrFile : typed;
    const std::u16string name =
        kglNameWithExtension(reinterpret_cast<const char16_t*>(base), extension, &known).substr(0, kNameSize - 1);
    const WCHAR* text = reinterpret_cast<const WCHAR*>(name.c_str());
    SetDlgItemTextW(dialog, kFileNameBox, text);
    if (ok && record.lpstrFile && record.nMaxFile)
        lstrcpynW(record.lpstrFile, text, int(record.nMaxFile));
    if (ok && record.lpstrFileTitle && record.nMaxFileTitle) {
        const size_t slash = name.find_last_of(u'\\');
        const std::u16string title = slash == std::u16string::npos ? name : name.substr(slash + 1);
        lstrcpynW(record.lpstrFileTitle, reinterpret_cast<const WCHAR*>(title.c_str()), int(record.nMaxFileTitle));
    }
    record.lpstrDefExt = reinterpret_cast<const WCHAR*>(extension);
    SendMessageW(dialog, CDM_SETDEFEXT, 0, LPARAM(record.lpstrDefExt));
}

}  // namespace

UINT_PTR CALLBACK AppCentringHook(HWND hook, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG)
        return 0;
    CentreOnOwner(GetParent(hook));
    return 1;
}

UINT_PTR CALLBACK AppSaveAsHook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        return AppCentringHook(hook, msg, wParam, lParam);
    if (msg != WM_NOTIFY)
        return 0;
    auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
    if (notify->hdr.code != CDN_TYPECHANGE && notify->hdr.code != CDN_FILEOK)
        return 1;
    FollowType(GetParent(hook), *notify->lpOFN, notify->hdr.code == CDN_FILEOK);
    return 0;
}
