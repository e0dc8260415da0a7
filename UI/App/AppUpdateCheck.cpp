// The update check and its dialog.
#include "UI/App/AppUpdateCheck.h"

#include <shellapi.h>

#include <cstdio>
#include <ctime>

#include "UI/App/AppDownload.h"
#include "UI/App/shell/kglSettingsValues.h"
#include "UI/App/shell/kglUpdateList.h"
#include "core/kglFile.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglVersion.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

// Starts as ShellExecuteW, whose signature it mirrors; Offer opens an accepted address only
// through this pointer.
HINSTANCE(WINAPI* AppOpenAddress)(HWND, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, INT) = ShellExecuteW;

namespace {

// Every key read here and the last-check day written by AppCheckForUpdates live in this section.
constexpr const char16_t* kSection = u"Maintenance";
constexpr uint32_t kTextCaption = 1674, kTextNoConnection = 1675, kTextNoFile = 1676, kTextNoUpdate = 1677;

// A text with no buffer is passed as an empty wide string, so the dialog's SetWindowTextW and
// SetDlgItemTextW calls never get a null pointer.
const WCHAR* Wide(const kglString& text) { return reinterpret_cast<const WCHAR*>(text.GetBuffer() ? text.GetBuffer() : u""); }

kglString Setting(const char16_t* key)
{
    // The empty default makes a missing key read as an empty text, which callers test with
    // IsEmpty.
    return kglReadSettingString(kSection, key, u"", kglGetFolder(KGL_FOLDER_SETTINGS));
}

// The newest offer of the saved list; false when it offers nothing newer.
bool NewestOffer(const std::string& list, kglUpdateOffer& offer)
{
    kglString version = Setting(u"UpdatesVersionID");
    // Without a saved version id, the version text of form 0 of this build is compared instead.
    if (version.IsEmpty())
        version.Set(kglFormatVersion(0, KGL_VERSION_WORD));
    // The list is opened in binary mode; a list that cannot be opened counts as no offer.
    FILE* file = kglFOpen(list.c_str(), "rb");
    if (!file)
        return false;
    const bool found = kglFindUpdate(file, version.View(), kglVersionBuild(KGL_VERSION_WORD), offer);
    // The file is closed before returning, whether or not an offer was found.
    fclose(file);
    return found;
}

void Offer(const kglUpdateOffer& offer, HWND owner, HINSTANCE resources)
{
    Dlg_Update dialog;
    dialog.caption.Set(kglFormatWide(u"Ordalis %s", kglFormatVersion(2, KGL_VERSION_WORD)).c_str());
    dialog.text.Set(offer.text.c_str());
    dialog.note.Set(offer.note.c_str());
    // Only an accepted offer opens: a dialog that could not be shown is no acceptance.
    if (dialog.DoModal(owner, resources, GetModuleHandleW(nullptr)) == IDOK)
        AppOpenAddress(owner, nullptr, reinterpret_cast<const WCHAR*>(offer.address.c_str()), nullptr, nullptr,
                       SW_SHOWDEFAULT);
}

}  // namespace

// The three texts are set only on WM_INITDIALOG; every message, that one included, then goes to
// wlDialog, which keeps the handling of OK and Cancel.
INT_PTR Dlg_Update::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowTextW(hwnd, Wide(caption));
        SetDlgItemTextW(hwnd, kItemText, Wide(text));
        SetDlgItemTextW(hwnd, kItemNote, Wide(note));
    }
    return wlDialog::DialogProc(hwnd, msg, wParam, lParam);
}

void AppCheckForUpdates(kglApplication& app, HWND owner, HINSTANCE resources, int quiet)
{
    const kglString host = Setting(u"UpdatesHostURL");
    const kglString path = Setting(u"UpdatesFileURL");
    // A host with no path ends the check silently and writes no day; an empty host goes on to the
    // download.
    if (!host.IsEmpty() && path.IsEmpty())
        return;
    // The download gets the list path's own buffer, while the check and the removal use its native
    // form through the C library.
    const kglString listPath = kglGetEnvironment().tempFolder + kglUpdateListName;
    const std::string list = kglNativePath(listPath);
    const int result = AppDownloadFile(kglUtf16ToAnsi(host.View()).c_str(), kglUtf16ToAnsi(path.View()).c_str(),
                                       listPath.GetBuffer());
    // Only APP_DOWNLOAD_FILE chooses the no-file text; every other failure shows the no-connection
    // text, and returning here skips the day's write.
    if (result != APP_DOWNLOAD_SAVED) {
        if (!quiet)
            app.MessageBox(kglLoadString(result == APP_DOWNLOAD_FILE ? kTextNoFile : kTextNoConnection),
                           kglLoadString(kTextCaption), MB_ICONERROR);
        return;
    }
    kglUpdateOffer offer;
    const bool found = NewestOffer(list, offer);
    // The downloaded list is removed before any dialog shows, whether or not an offer was found.
    remove(list.c_str());
    if (found)
        Offer(offer, owner, resources);
    else if (!quiet)
        app.MessageBox(kglLoadString(kTextNoUpdate), kglLoadString(kTextCaption), MB_ICONINFORMATION);
    // Reached after a found offer, declined or accepted, and after no offer alike.
    kglWriteProfileIntW(kSection, u"UpdatesLastCheck", kglDaysSince2000(time(nullptr)), kglGetFolder(KGL_FOLDER_SETTINGS));
}
