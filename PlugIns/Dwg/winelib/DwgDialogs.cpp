// The import dialog: every control starts from the options and the rules between the controls
// keep the choices consistent; OK writes the choices back.
#include "PlugIns/Dwg/winelib/DwgDialogs.h"

#include <cstdio>
#include <cstdlib>

#include "PlugIns/Dwg/DwgPlugin.h"
#include "PlugIns/Dwg/winelib/DwgResources.h"
#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginImportPost.h"

namespace {

// The entity boxes in the order of the options' switches.
const int kEntityBoxes[] = {IDC_IMP_POLYLINE, IDC_IMP_ARC,   IDC_IMP_MESH,   IDC_IMP_CIRCLE,     IDC_IMP_FACE3D,
                            IDC_IMP_SOLID,    IDC_IMP_ELLIPSE, IDC_IMP_TRACE, IDC_IMP_LINE,       IDC_IMP_BLOCKS,
                            IDC_IMP_LWPOLYLINE, IDC_IMP_SPLINE, IDC_IMP_DIMENSION};
// Must equal the number of entries in kEntityBoxes, since the loops below index that array by the
// options' switch number.
constexpr int kEntityCount = 13;
constexpr int kEditLength = 7;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// An edit's number, read as at most seven characters; text that is no number gives 0.
double EditNumber(HWND dialog, int id)
{
    // Eight wide characters hold seven plus the terminator, so longer text is cut: "1234.5678" is
    // read as "1234.56".
    WCHAR text[kEditLength + 1] = {};
    GetDlgItemTextW(dialog, id, text, kEditLength + 1);
    // UTF-8 needs at most three bytes per UTF-16 unit, so seven units and a terminator fit in 22
    // bytes.
    char narrow[kEditLength * 3 + 1] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    // Only the leading number counts: "2.5 m" gives 2.5, and an empty box gives 0.
    return std::strtod(narrow, nullptr);
}

void ShowEntities(HWND dialog, DwgImportOptions& options)
{
    for (int i = 0; i < kEntityCount; i++)
        Check(dialog, kEntityBoxes[i], *options.Flag(i));
}

void TakeEntities(HWND dialog, DwgImportOptions& options)
{
    for (int i = 0; i < kEntityCount; i++)
        *options.Flag(i) = Checked(dialog, kEntityBoxes[i]);
}

// Changes only the boxes; the options change only when Save or OK takes the boxes back.
void CheckAllEntities(HWND dialog, bool on)
{
    for (int id : kEntityBoxes)
        Check(dialog, id, on);
}

// The entity boxes come from the options, but the transform and welding controls always start from
// fixed defaults: scale mode at 1.0, welding off at 0.01, and no swap or inversion.
void InitImport(HWND dialog, DwgImportOptions& options)
{
    ShowEntities(dialog, options);
    Check(dialog, IDC_IMP_SCALE, true);
    Check(dialog, IDC_IMP_WELDING, false);
    Check(dialog, IDC_IMP_SWAP_YZ, false);
    SetDlgItemTextW(dialog, IDC_IMP_SCALE_EDIT, L"1.0");
    SetDlgItemTextW(dialog, IDC_IMP_SIZE_EDIT, L"1.0");
    SetDlgItemTextW(dialog, IDC_IMP_WELD_EDIT, L"0.01");
    for (int id : {IDC_IMP_INVERT_X, IDC_IMP_INVERT_Y, IDC_IMP_INVERT_Z})
        Check(dialog, id, false);
    // The disabled edits match the rules in ImportProc for a checked scale box and an unchecked
    // welding box.
    Enable(dialog, IDC_IMP_SIZE_EDIT, false);
    Enable(dialog, IDC_IMP_WELD_EDIT, false);
}

// Stores every choice even when no entity is checked; only the return value decides whether OK
// closes the dialog.
int TakeImport(HWND dialog, DwgImportOptions& options)
{
    TakeEntities(dialog, options);
    kglImportTransform& s = kglImportSettings;
    s.swapYZ = Checked(dialog, IDC_IMP_SWAP_YZ);
    s.scaleMode = Checked(dialog, IDC_IMP_SCALE);
    s.sizeMode = Checked(dialog, IDC_IMP_SIZE);
    // With scale unchecked, the size edit is read whether or not its own box is checked.
    s.value = float(EditNumber(dialog, s.scaleMode ? IDC_IMP_SCALE_EDIT : IDC_IMP_SIZE_EDIT));
    dwgWelding.weldVertices = Checked(dialog, IDC_IMP_WELDING);
    // With welding off, the previous tolerance is kept.
    if (dwgWelding.weldVertices)
        dwgWelding.weldTolerance = EditNumber(dialog, IDC_IMP_WELD_EDIT);
    s.invertX = Checked(dialog, IDC_IMP_INVERT_X);
    s.invertY = Checked(dialog, IDC_IMP_INVERT_Y);
    s.invertZ = Checked(dialog, IDC_IMP_INVERT_Z);
    return options.AnyEntity();
}

INT_PTR CALLBACK ImportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // DWLP_USER is zero until WM_INITDIALOG stores the options pointer, so commands that arrive
    // before that are ignored below.
    auto* options = reinterpret_cast<DwgImportOptions*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitImport(dialog, *reinterpret_cast<DwgImportOptions*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND || !options)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_IMP_SCALE:
    case IDC_IMP_SIZE:
        // The clicked choice enables its own edit and disables the other one.
        Enable(dialog, IDC_IMP_SCALE_EDIT, LOWORD(wParam) == IDC_IMP_SCALE);
        Enable(dialog, IDC_IMP_SIZE_EDIT, LOWORD(wParam) == IDC_IMP_SIZE);
        return TRUE;
    case IDC_IMP_WELDING:
        Enable(dialog, IDC_IMP_WELD_EDIT, Checked(dialog, IDC_IMP_WELDING));
        return TRUE;
    case IDC_IMP_SELECT_ALL:
    case IDC_IMP_DESELECT_ALL:
        CheckAllEntities(dialog, LOWORD(wParam) == IDC_IMP_SELECT_ALL);
        return TRUE;
    // Reloads the stored options and redisplays only the entity boxes; the transform controls keep
    // whatever was typed.
    case IDC_IMP_RESTORE:
        options->Load();
        ShowEntities(dialog, *options);
        return TRUE;
    case IDC_IMP_SAVE:
        // Taking the boxes first makes Save store what the dialog shows, not the options as they
        // were when it opened.
        TakeEntities(dialog, *options);
        options->Save();
        return TRUE;
    case IDOK:
        // A refusal leaves the dialog open behind the message box.
        if (!TakeImport(dialog, *options))
            MessageBoxW(dialog, L"Select one Import Entity type at least.", L"Import", MB_OK);
        else
            EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int DwgImportDialog(uintptr_t owner, DwgImportOptions* options)
{
    const INT_PTR result = DialogBoxParamW(static_cast<HINSTANCE>(kglPluginModule()), MAKEINTRESOURCEW(IDD_DWG_IMPORT),
                                           reinterpret_cast<HWND>(owner), &ImportProc,
                                           reinterpret_cast<LPARAM>(options));
    // DialogBoxParamW returns -1 when the dialog cannot be created, so any result other than 1
    // counts as cancel.
    return result == 1 ? 1 : 0;
}
