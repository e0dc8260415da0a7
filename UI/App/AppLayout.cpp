// Applying the remembered layout: the panels' own lines first, then the docks, which take the
// panels they name out of their floating places, then the folded tool groups.
#include "UI/App/AppLayout.h"

#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlWindow.h"
#include "UI/App/shell/kglSettingsValues.h"

namespace {

// The "Windows" key of each panel, in the order they are placed; the browser comes last, as
// its line also names the commands that fill it.
struct PanelKey {
    const char16_t* key;
    int panel;
};
// AppRestoreLayout walks this table in order and reads each key from the file on its own; a panel
// whose entry has no rectangle is left where it is.
const PanelKey panelKeys[PANEL_COUNT] = {
    {u"AppTB", PANEL_MODES_TOOLBAR},  {u"ModTB", PANEL_TOOLS_TOOLBAR},          {u"SnapsTB", PANEL_SNAPS_TOOLBAR},
    {u"ModelingTool", PANEL_TOOL_PAGE}, {u"MaterialEditor", PANEL_MATERIAL_EDITOR}, {u"Browser", PANEL_BROWSER}};

// Values 1 to 4 of the placement make the rectangle; when the windows give a fitToMonitor function
// the rectangle goes through it, otherwise it is used exactly as stored.
wlRect Fitted(const AppLayoutWindows& windows, const kglPanelPlacement& placement) {
    wlRect r(placement.values[1], placement.values[2], placement.values[3], placement.values[4]);
    return windows.fitToMonitor ? windows.fitToMonitor(r) : r;
}

// Does nothing when the panel has no view, the view has no window yet, or the file gave no
// rectangle. Otherwise the window moves without a z-order change or activation, the rectangle is
// kept as the view's floating rectangle, and the view is shown or hidden as the file says.
void PlacePanel(const AppLayoutWindows& windows, int panel, const kglPanelPlacement& placement) {
    wlWndDockingView* view = windows.panels[panel];
    if (!view || !view->window || !placement.HasRect()) return;
    wlRect r = Fitted(windows, placement);
    SetWindowPos(view->window, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    view->SetFloatRect(r);
    view->SetShown(placement.Shown());
}

// For each side the file lists docks in order, each with its panels. position counts only docks
// really made, so a dock skipped for having no free panel, or whose window failed, leaves no gap:
// if the first of three docks on a side is skipped, the other two get positions 0 and 1.
void BuildDocks(const AppLayoutWindows& windows, const kglDockLayout& layout) {
    if (!windows.innerFrame) return;
    for (int s = 0; s < kglDockLayout::sides; s++) {
        int position = 0;
        for (const auto& panels : layout.docks[s]) {
            // A panel is docked once; a dock left with none is not made.
            std::vector<kglDockedPanel> free;
            // A view counts as already docked when it has a bar, and a view with no window is
            // skipped too, so a panel named by two docks lands in the first only.
            for (const kglDockedPanel& docked : panels)
                if (wlWndDockingView* view = windows.panels[docked.panel]; view && view->window && !view->bar)
                    free.push_back(docked);
            if (free.empty()) continue;
            auto* dock = new wlWndDock(windows.innerFrame, s, position);
            // A dock whose window could not be created is deleted at once, and its panels stay
            // floating.
            if (!dock->window) {
                delete dock;
                continue;
            }
            position++;
            for (const kglDockedPanel& docked : free) {
                wlWndDockingView* view = windows.panels[docked.panel];
                // A width or height of 0 in the file keeps the view's current docked size on that
                // axis.
                if (docked.width) view->dockedSize.cx = docked.width;
                if (docked.height) view->dockedSize.cy = docked.height;
                // Each view is appended after those already in the dock, keeping the file's order.
                dock->InsertView(view, int(dock->views.GetCount()), 0);
            }
            // Shares are copied by position once all inserts are done, bounded by both counts, so
            // a dock holding fewer views than the list takes only the first shares.
            for (uint32_t v = 0; v < dock->views.GetCount() && v < free.size(); v++)
                dock->views[v].share = free[v].share;
        }
    }
}

// Resends WM_SIZE with the window's present client size so it lays its children out again; a null
// window is ignored.
void SendClientSize(HWND hwnd, WPARAM kind) {
    if (!hwnd) return;
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

// Section bars show folded when bit 0x2 of their style is clear.
void FoldToolGroups(HWND toolbar, const std::vector<kglString>& names) {
    // Each child bar's title, cut to 255 characters, is compared with every name; a match clears
    // the bit, and a bar that matches no name keeps its style.
    if (!toolbar || names.empty()) return;
    for (HWND bar = GetWindow(toolbar, GW_CHILD); bar; bar = GetWindow(bar, GW_HWNDNEXT)) {
        WCHAR title[256];
        GetWindowTextW(bar, title, 256);
        for (const kglString& name : names)
            if (name.EqualsText(reinterpret_cast<const char16_t*>(title)))
                SetWindowLongW(bar, GWL_STYLE, GetWindowLongW(bar, GWL_STYLE) & ~0x2);
    }
}

}  // namespace

// Order matters: panels are placed before docks, so a docked panel's floating rectangle is already
// set; the frame is resized after the docks exist; and the tools bar is resized after its groups
// are folded, so it lays them out folded.
AppLayoutResult AppRestoreLayout(const AppLayoutWindows& windows, const char16_t* file) {
    AppLayoutResult result;
    for (const PanelKey& panel : panelKeys) {
        kglPanelPlacement placement = kglReadPanelPlacement(panel.key, file);
        PlacePanel(windows, panel.panel, placement);
        // Commands start with those named by the browser's placement, so they run before any
        // dialog's.
        if (panel.panel == PANEL_BROWSER) result.commands = kglBrowserCommands(placement);
    }
    for (size_t i = 0; i < std::size(kglLayoutDialogs); i++) {
        kglPanelPlacement placement = kglReadPanelPlacement(kglLayoutDialogs[i].key, file);
        // A dialog with no rectangle keeps dialogPlaced false and a zero position, and its command
        // is not added even when it is marked shown.
        if (!placement.HasRect()) continue;
        wlRect r = Fitted(windows, placement);
        result.dialogPositions[i] = {r.left, r.top};
        result.dialogPlaced[i] = true;
        if (placement.Shown()) result.commands.push_back(kglLayoutDialogs[i].command);
    }
    BuildDocks(windows, kglReadDockLayout(file));
    SendClientSize(windows.frame, SIZE_RESTORED);
    FoldToolGroups(windows.toolsToolbar, kglReadFoldedToolGroups(file));
    SendClientSize(windows.toolsToolbar, SIZE_RESTORED);
    // Any nonzero stored value counts as on; a missing setting reads as 0.
    result.orthoAdjust = kglReadSettingInt(u"Misc", u"OrthoAdjust", 0, file) != 0;
    return result;
}
