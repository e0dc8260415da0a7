// Crash recovery: the undo folder of an instance that died, offered back to the user at start.
// A folder is taken only when no running instance answers that it owns it.
#include "UI/App/App.h"

#include "core/kglString.h"
#include "scene/kglUndoStore.h"

namespace {

constexpr uint32_t kRecoveryCaption = 1322, kRecoveryQuestion = 1388;

struct OwnerQuestion {
    ATOM atom;
    int found;
};

// Asks every main window of another instance (either class name) whether the folder in the atom
// is its own; an answer stops the enumeration.
BOOL CALLBACK AskFolderOwner(HWND window, LPARAM data)
{
    auto* question = reinterpret_cast<OwnerQuestion*>(data);
    if (window == theApp->frame.window)
        return TRUE;
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, theApp->frame.GetClassName()) && lstrcmpiW(name, L"ordalis55"))
        return TRUE;
    if (!SendMessageW(window, APP_MSG_OWNS_UNDO_FOLDER, question->atom, 0))
        return TRUE;
    question->found = 1;
    return FALSE;
}

bool OwnedByAnotherInstance(const char16_t* folder)
{
    const kglString path = AppShellPath(kglString(folder));
    OwnerQuestion question{GlobalAddAtomW(reinterpret_cast<const WCHAR*>(path.GetBuffer())), 0};
    EnumWindows(AskFolderOwner, LPARAM(&question));
    GlobalDeleteAtom(question.atom);
    return question.found;
}

bool IsOwnFolder(const kglString& folder, const kglString& own)
{
    kglString a = folder, b = own;
    for (kglString* s : {&a, &b})
        while (s->GetLength() && s->GetAt(int(s->GetLength()) - 1) == u'/')
            s->Delete(int(s->GetLength()) - 1, 1);
    return a.CompareNoCase(b) == 0;
}

}  // namespace

int App::OfferRecovery()
{
    kglString chosen;
    for (const char16_t* folder = kglReadDirectorySettings(); *folder; folder += std::char_traits<char16_t>::length(folder) + 1) {
        if (IsOwnFolder(kglString(folder), undo.GetFolder()) || OwnedByAnotherInstance(folder))
            continue;
        if (!kglFindRecoverySnapshot(folder).IsEmpty()) {
            chosen = folder;
            break;
        }
        kglDeleteFile(folder);
    }
    if (chosen.IsEmpty())
        return 0;
    if (MessageBox(LoadStringCopy(kRecoveryQuestion), LoadStringCopy(kRecoveryCaption), MB_ICONERROR | MB_YESNO) != IDYES) {
        kglDeleteFile(chosen.GetBuffer());
        return 0;
    }
    SendMessageW(frame.window, WM_COMMAND, kAppCommandNew, 1);
    document.Reset();
    // A snapshot that no longer reads leaves the empty document; the folder goes either way.
    undo.Recover(chosen.GetBuffer());
    const uint32_t n = cameras.GetCount();
    for (uint32_t i = 0; i < views.GetCount() && i < 4 && n; ++i)
        views[i]->viewObject = cameras[i < 3 && i < n ? i : n - 1];
    undo.Clear();
    PushUndo();
    modified = changed = 1;
    kglDeleteFile(chosen.GetBuffer());
    RedrawViews(0, 0, 1);
    return 1;
}
