// The import and export option dialogs: every control starts from the options and the rules
// between the controls keep the choices consistent; OK writes the choices back.
#include "PlugIns/Dxf/winelib/DxfDialogs.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/winelib/DxfResources.h"
#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginImportPost.h"

namespace {

// The entity boxes in the order of the options' switches.
const int kEntityBoxes[] = {IDC_IMP_POLYLINE, IDC_IMP_ARC,    IDC_IMP_MESH,       IDC_IMP_CIRCLE, IDC_IMP_FACE3D,
                            IDC_IMP_SOLID,    IDC_IMP_ELLIPSE, IDC_IMP_TRACE,     IDC_IMP_LINE,   IDC_IMP_BLOCKS,
                            IDC_IMP_LWPOLYLINE, IDC_IMP_SPLINE, IDC_IMP_DIMENSION, IDC_IMP_SOLIDS3D};
// Each text's position in this list is the number stored in the export options' reference view,
// both when the list is filled and when it is read back.
const wchar_t* const kViews[] = {L"Perspective", L"Top/Bottom", L"Front/Back", L"Left/Right"};
// Version list positions: 0 is 2000, the last is R12.
const wchar_t* const kVersions[] = {L"Autocad 2000", L"Autocad R14/LT98/LT97", L"Autocad R13/LT95",
                                    L"Autocad R12/LT2"};
// The export options keep the version as kVersionR12 minus the list position, so position 0 (2000)
// is stored as 3 and position 3 (R12) as 0.
constexpr int kVersion2000 = 0, kVersionR12 = 3;
constexpr int kEditLength = 7;

HINSTANCE Module() { return static_cast<HINSTANCE>(kglPluginModule()); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// An edit's number, read as at most seven characters; text that is no number gives 0.
double EditNumber(HWND dialog, int id)
{
    // Room for seven characters plus the terminator, so longer text is cut to its first seven
    // characters.
    WCHAR text[kEditLength + 1] = {};
    GetDlgItemTextW(dialog, id, text, kEditLength + 1);
    // Three bytes per character covers UTF-8 for any single UTF-16 unit, and the extra byte holds
    // the terminator.
    char narrow[kEditLength * 3 + 1] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    // strtod stops at the first character that cannot continue a number, so "2.5mm" reads as 2.5
    // and "abc" as 0.
    return std::strtod(narrow, nullptr);
}

void SetEditNumber(HWND dialog, int id, double value)
{
    char narrow[64];
    // Five decimals: 1.0 becomes "1.00000", exactly the seven characters EditNumber reads back.
    std::snprintf(narrow, sizeof(narrow), "%.5f", value);
    WCHAR text[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, narrow, -1, text, 64);
    SetDlgItemTextW(dialog, id, text);
}

// Appends the texts in order, so list position i holds texts[i], then selects the given position.
void FillList(HWND dialog, int id, const wchar_t* const* texts, int count, int selected)
{
    for (int i = 0; i < count; i++)
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, selected, 0);
}

// CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
int ListPosition(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

// Only tells the user; the dialog stays open because the caller skips EndDialog.
void Refuse(HWND dialog, const wchar_t* text, const wchar_t* caption)
{
    MessageBoxW(dialog, text, caption, MB_OK);
}

// --- Import ----------------------------------------------------------------------------------

void ShowEntities(HWND dialog, DxfImportOptions& options)
{
    // Fourteen is the count of kEntityBoxes; Flag(i) points at the switch for box i.
    for (int i = 0; i < 14; i++)
        Check(dialog, kEntityBoxes[i], *options.Flag(i));
}

void TakeEntities(HWND dialog, DxfImportOptions& options)
{
    for (int i = 0; i < 14; i++)
        *options.Flag(i) = Checked(dialog, kEntityBoxes[i]);
}

void CheckAllEntities(HWND dialog, bool on)
{
    for (int id : kEntityBoxes)
        Check(dialog, id, on);
}

void ChooseScaleOrSize(HWND dialog, bool scale)
{
    Enable(dialog, IDC_IMP_SCALE_EDIT, scale);
    Enable(dialog, IDC_IMP_SIZE_EDIT, !scale);
}

// After all boxes are checked, ShowEntities sets each one from the options. The transform, welding
// and invert controls start from fixed defaults, not from the current import settings. The size
// and weld edits start disabled to match the checked scale radio and the unchecked welding box.
void InitImport(HWND dialog, DxfImportOptions& options)
{
    CheckAllEntities(dialog, true);
    ShowEntities(dialog, options);
    Check(dialog, IDC_IMP_SCALE, true);
    Check(dialog, IDC_IMP_WELDING, false);
    Check(dialog, IDC_IMP_SWAP_YZ, false);
    SetDlgItemTextW(dialog, IDC_IMP_SCALE_EDIT, L"1.0");
    SetDlgItemTextW(dialog, IDC_IMP_SIZE_EDIT, L"1.0");
    SetDlgItemTextW(dialog, IDC_IMP_WELD_EDIT, L"0.01");
    FillList(dialog, IDC_IMP_UNITS, reinterpret_cast<const wchar_t* const*>(kDxfUnitNames), kDxfUnitCount,
             DxfPositionOfUnits(options.units));
    for (int id : {IDC_IMP_INVERT_X, IDC_IMP_INVERT_Y, IDC_IMP_INVERT_Z})
        Check(dialog, id, false);
    Enable(dialog, IDC_IMP_SIZE_EDIT, false);
    Enable(dialog, IDC_IMP_WELD_EDIT, false);
}

// Entity switches and units go into options, while the transform goes into the shared
// kglImportSettings and the welding into dxfWelding. The result is nonzero only if at least one
// entity remains selected.
int TakeImport(HWND dialog, DxfImportOptions& options)
{
    TakeEntities(dialog, options);
    kglImportTransform& s = kglImportSettings;
    s.swapYZ = Checked(dialog, IDC_IMP_SWAP_YZ);
    s.scaleMode = Checked(dialog, IDC_IMP_SCALE);
    s.sizeMode = Checked(dialog, IDC_IMP_SIZE);
    // The number is read from the scale edit when scale is chosen and from the size edit
    // otherwise.
    s.value = float(EditNumber(dialog, s.scaleMode ? IDC_IMP_SCALE_EDIT : IDC_IMP_SIZE_EDIT));
    dxfWelding.weldVertices = Checked(dialog, IDC_IMP_WELDING);
    // With welding off, the previous tolerance is left as it was.
    if (dxfWelding.weldVertices)
        dxfWelding.weldTolerance = EditNumber(dialog, IDC_IMP_WELD_EDIT);
    s.invertX = Checked(dialog, IDC_IMP_INVERT_X);
    s.invertY = Checked(dialog, IDC_IMP_INVERT_Y);
    s.invertZ = Checked(dialog, IDC_IMP_INVERT_Z);
    options.units = DxfUnitsAtPosition(ListPosition(dialog, IDC_IMP_UNITS));
    return options.AnyEntity();
}

INT_PTR CALLBACK ImportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The options pointer lives in DWLP_USER and is stored at WM_INITDIALOG. Messages that arrive
    // earlier find null and are declined below.
    auto* options = reinterpret_cast<DxfImportOptions*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitImport(dialog, *reinterpret_cast<DxfImportOptions*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND || !options)
        return FALSE;
    // Only the control id is looked at, so any command notification from these controls triggers
    // the matching rule.
    switch (LOWORD(wParam)) {
    case IDC_IMP_SCALE:
    case IDC_IMP_SIZE:
        ChooseScaleOrSize(dialog, LOWORD(wParam) == IDC_IMP_SCALE);
        return TRUE;
    case IDC_IMP_WELDING:
        Enable(dialog, IDC_IMP_WELD_EDIT, Checked(dialog, IDC_IMP_WELDING));
        return TRUE;
    case IDC_IMP_SELECT_ALL:
    case IDC_IMP_DESELECT_ALL:
        CheckAllEntities(dialog, LOWORD(wParam) == IDC_IMP_SELECT_ALL);
        return TRUE;
    // Reloads the saved entity switches and units into the controls. Transform and welding
    // controls are left unchanged.
    case IDC_IMP_RESTORE:
        CheckAllEntities(dialog, false);
        options->Load();
        ShowEntities(dialog, *options);
        SendDlgItemMessageW(dialog, IDC_IMP_UNITS, CB_SETCURSEL, DxfPositionOfUnits(options->units), 0);
        return TRUE;
    // Saves only the entity switches and units, not the transform or welding.
    case IDC_IMP_SAVE:
        TakeEntities(dialog, *options);
        options->units = DxfUnitsAtPosition(ListPosition(dialog, IDC_IMP_UNITS));
        options->Save();
        return TRUE;
    // TakeImport writes to the options and globals before the check, so a refused OK still leaves
    // the changed values in place.
    case IDOK:
        if (!TakeImport(dialog, *options))
            Refuse(dialog, L"Select one Import Entity type at least.", L"Import");
        else
            EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

// --- Export ----------------------------------------------------------------------------------

bool VersionIs(HWND dialog, int position) { return ListPosition(dialog, IDC_EXP_VERSION) == position; }

void EnableCurveTolerance(HWND dialog, bool on)
{
    Enable(dialog, IDC_EXP_CURVE_EDIT, on);
    Enable(dialog, IDC_EXP_CURVE_LABEL, on);
}

void EnableView(HWND dialog, bool on)
{
    Enable(dialog, IDC_EXP_VIEW, on);
    Enable(dialog, IDC_EXP_VIEW_LABEL, on);
}

void EnableTessellation(HWND dialog, bool on)
{
    for (int id : {IDC_EXP_TESS_EDIT, IDC_EXP_TESS_LABEL, IDC_EXP_FAST, IDC_EXP_ACCURATE})
        Enable(dialog, id, on);
}

// The weld tolerance is usable only when both the mesh box and the welding box are checked.
void EnableWelding(HWND dialog)
{
    const bool on = Checked(dialog, IDC_EXP_POLYMESH) && Checked(dialog, IDC_EXP_WELDING);
    Enable(dialog, IDC_EXP_WELD_EDIT, on);
    Enable(dialog, IDC_EXP_WELD_LABEL, on);
}

// The curve radios and tolerance as the "Nurbs Curves" box and the version allow.
void EnableCurves(HWND dialog)
{
    const bool on = Checked(dialog, IDC_EXP_CURVES);
    // R12 cannot take splines, so the spline radio stays disabled under that version even when
    // curves are on.
    Enable(dialog, IDC_EXP_AS_SPLINE, on && !VersionIs(dialog, kVersionR12));
    Enable(dialog, IDC_EXP_AS_POLYLINE, on);
    Enable(dialog, IDC_EXP_AS_LINES, on);
    // The tolerance applies only to curves broken into polylines or lines.
    EnableCurveTolerance(dialog, on && (Checked(dialog, IDC_EXP_AS_POLYLINE) || Checked(dialog, IDC_EXP_AS_LINES)));
}

// R12 writes no splines: a chosen spline becomes a polyline. Only 2000 writes reference views.
void OnListChange(HWND dialog)
{
    if (VersionIs(dialog, kVersionR12) && Checked(dialog, IDC_EXP_AS_SPLINE)) {
        Check(dialog, IDC_EXP_AS_SPLINE, false);
        Check(dialog, IDC_EXP_AS_POLYLINE, true);
    }
    EnableCurves(dialog);
    if (!VersionIs(dialog, kVersion2000)) {
        // Any version other than 2000 forces position 1, "Top/Bottom", and locks the view list.
        SendDlgItemMessageW(dialog, IDC_EXP_VIEW, CB_SETCURSEL, 1, 0);
        EnableView(dialog, false);
    } else {
        // Under 2000 the view list follows the dimensions box. This runs for view changes as well
        // as version changes.
        EnableView(dialog, Checked(dialog, IDC_EXP_DIMENSIONS));
    }
}

void InitExport(HWND dialog)
{
    // Controls start from the shared dxfExportOptions, not from a per-dialog copy.
    const DxfExportOptions& o = dxfExportOptions;
    Check(dialog, IDC_EXP_POLYMESH, o.polyMesh);
    // The welding box is usable only when mesh export is on.
    Enable(dialog, IDC_EXP_WELDING, o.polyMesh);
    Check(dialog, IDC_EXP_WELDING, o.welding);
    SetEditNumber(dialog, IDC_EXP_WELD_EDIT, o.weldingTolerance);
    EnableWelding(dialog);

    Check(dialog, IDC_EXP_SURFACES, o.nurbsSurfaces);
    Check(dialog, o.accurateTessellation ? IDC_EXP_ACCURATE : IDC_EXP_FAST, true);
    SetEditNumber(dialog, IDC_EXP_TESS_EDIT, o.tessellationTolerance);
    EnableTessellation(dialog, o.nurbsSurfaces);

    Check(dialog, IDC_EXP_CURVES, o.nurbsCurves);
    Check(dialog, IDC_EXP_AS_SPLINE, o.curvesAsSpline);
    Check(dialog, IDC_EXP_AS_POLYLINE, o.curvesAsPolyline);
    Check(dialog, IDC_EXP_AS_LINES, o.curvesAsLines);
    SetEditNumber(dialog, IDC_EXP_CURVE_EDIT, o.curveTolerance);

    Check(dialog, IDC_EXP_DIMENSIONS, o.dimensions);
    FillList(dialog, IDC_EXP_VIEW, kViews, 4, o.referenceView);
    FillList(dialog, IDC_EXP_VERSION, kVersions, 4, kVersionR12 - o.version);
    EnableCurves(dialog);
    // A stored version of 3 is list position 0, the 2000 entry, the only version that allows a
    // reference view.
    EnableView(dialog, o.dimensions && o.version == 3);

    // The precision spin is limited to 1 through 15. UDM_SETPOS takes the position in the low word
    // of lParam.
    SendDlgItemMessageW(dialog, IDC_EXP_PRECISION_SPIN, UDM_SETRANGE, 0, MAKELPARAM(1, 15));
    SendDlgItemMessageW(dialog, IDC_EXP_PRECISION_SPIN, UDM_SETPOS, 0, MAKELPARAM(o.precision, 0));
}

int TakeExport(HWND dialog)
{
    DxfExportOptions& o = dxfExportOptions;
    o.polyMesh = Checked(dialog, IDC_EXP_POLYMESH);
    o.nurbsSurfaces = Checked(dialog, IDC_EXP_SURFACES);
    o.nurbsCurves = Checked(dialog, IDC_EXP_CURVES);
    o.accurateTessellation = Checked(dialog, IDC_EXP_ACCURATE);
    o.dimensions = Checked(dialog, IDC_EXP_DIMENSIONS);
    // UDM_GETPOS puts the position in the low word and flags an error in the high word, so only
    // the low word is kept.
    o.precision = LOWORD(SendDlgItemMessageW(dialog, IDC_EXP_PRECISION_SPIN, UDM_GETPOS, 0, 0));
    o.version = kVersionR12 - ListPosition(dialog, IDC_EXP_VERSION);
    o.referenceView = ListPosition(dialog, IDC_EXP_VIEW);
    o.welding = Checked(dialog, IDC_EXP_WELDING);
    // Each tolerance is read only when its feature is on, so the stored value survives while that
    // feature is off.
    if (o.welding)
        o.weldingTolerance = EditNumber(dialog, IDC_EXP_WELD_EDIT);
    if (o.nurbsSurfaces)
        o.tessellationTolerance = EditNumber(dialog, IDC_EXP_TESS_EDIT);
    if (o.nurbsCurves) {
        o.curveTolerance = EditNumber(dialog, IDC_EXP_CURVE_EDIT);
        const int spline = Checked(dialog, IDC_EXP_AS_SPLINE), polyline = Checked(dialog, IDC_EXP_AS_POLYLINE),
                  lines = Checked(dialog, IDC_EXP_AS_LINES);
        // If no curve radio is checked, the earlier curve choices are kept rather than all
        // cleared.
        if (spline || polyline || lines) {
            o.curvesAsSpline = spline;
            o.curvesAsPolyline = polyline;
            o.curvesAsLines = lines;
        }
    }
    return o.AnyEntity();
}

// The dialog has no state of its own. Every control reads from and writes to dxfExportOptions.
INT_PTR CALLBACK ExportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitExport(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    // Only a selection change in either list runs the version and view rules. Other list
    // notifications match no case below and return FALSE.
    if ((id == IDC_EXP_VERSION || id == IDC_EXP_VIEW) && HIWORD(wParam) == CBN_SELCHANGE) {
        OnListChange(dialog);
        return TRUE;
    }
    switch (id) {
    case IDC_EXP_POLYMESH:
        Enable(dialog, IDC_EXP_WELDING, Checked(dialog, IDC_EXP_POLYMESH));
        EnableWelding(dialog);
        return TRUE;
    case IDC_EXP_WELDING:
        EnableWelding(dialog);
        return TRUE;
    case IDC_EXP_SURFACES:
        EnableTessellation(dialog, Checked(dialog, IDC_EXP_SURFACES));
        return TRUE;
    case IDC_EXP_CURVES:
    case IDC_EXP_AS_SPLINE:
    case IDC_EXP_AS_POLYLINE:
    case IDC_EXP_AS_LINES:
        EnableCurves(dialog);
        return TRUE;
    case IDC_EXP_DIMENSIONS:
        // The reference view needs both dimensions and version 2000.
        EnableView(dialog, Checked(dialog, IDC_EXP_DIMENSIONS) && VersionIs(dialog, kVersion2000));
        return TRUE;
    case IDOK:
        if (!TakeExport(dialog))
            Refuse(dialog, L"Select one Export Entity type at least.", L"Export");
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

// DialogBoxParamW returns -1 when the dialog cannot be created, 0 on cancel and 1 on OK, so only
// OK gives 1. The options pointer reaches ImportProc as the WM_INITDIALOG lParam.
int DxfImportDialog(uintptr_t owner, DxfImportOptions* options)
{
    return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_DXF_IMPORT), reinterpret_cast<HWND>(owner), ImportProc,
                           reinterpret_cast<LPARAM>(options)) == 1;
}

int DxfExportDialog(uintptr_t owner)
{
    // No parameter is passed because ExportProc works only on the global export options.
    return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_DXF_EXPORT), reinterpret_cast<HWND>(owner), ExportProc, 0) == 1;
}
