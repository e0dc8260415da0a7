// The main frame's menu state, set each time a menu of the frame opens, with the pick filter and
// the application switches that the model menu chooses.
#include "UI/App/App.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "UI/Views/WndView3D.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglNode.h"

namespace {

// The kinds that the four pick-filter items stand for, in the order of their ids from
// kPickFilterFirst. OnInitMenu and SetPickFilter both index this by id minus kPickFilterFirst, so
// 40273 stands for kind 1.
constexpr int kPickFilterKinds[4] = {0, 1, 8, 9};
constexpr UINT kPickFilterFirst = 40272, kPickFilterNone = 40280;
constexpr UINT kSnap3D = 40174, kSecondSnap = 40175, kViewObjectSwitch = 40143;
constexpr UINT kSurfacesOnlySwitch = 40305;

// Both helpers address an item by command id. An id that the opened menu lacks makes the Windows
// call fail, and the menu is left as it was.
void Enable(HMENU menu, UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
void Check(HMENU menu, UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

bool Shown(WndDockingView* view) { return view && view->window && IsWindowVisible(view->window); }

// Reads at most one character into a two-character buffer. The empty default gives a count of 0,
// so this only tells whether the key has any value.
bool HasText(const char16_t* key, const char16_t* file)
{
    char16_t text[2] = {};
    return kglGetPrivateProfileString(u"Maintenance", key, u"", text, 2, file) > 0;
}

// The drawing menu's zoom checks and the items that need selected page objects.
void CheckPageItems(HMENU menu, const WndClient_Drawing& client)
{
    Check(menu, 40222, client.fitPage);
    for (const FrameZoomCommand& zoom : kFrameZoomCommands)
        Check(menu, zoom.id, !client.fitPage && client.zoomPercent == zoom.percent);
    // Cut, copy and delete need any selection, 40246 to 40249 need exactly one object, and 40257
    // needs at least two.
    const uint32_t selected = client.selected.GetCount();
    for (UINT id : {40203, 40204, 40206})
        Enable(menu, id, selected > 0);
    for (UINT id = 40246; id <= 40249; ++id)
        Enable(menu, id, selected == 1);
    Enable(menu, 40257, selected >= 2);
}

}  // namespace

void WndFrame::OnInitMenu(HMENU menu)
{
    App& app = *theApp;
    // These items act on the selection and are greyed while it is empty.
    const bool selection = app.selection.GetCount() > 0;
    for (UINT id : {40178, 40181, 40100, 40140, 40148, 40149, 40270, 40282, 40049, 40093})
        Enable(menu, id, selection);
    // Undo and redo stay grey while the parameter page or an input wait is busy, even when the
    // history has steps.
    const bool inputIdle = !app.paramPage.IsBusy() && !app.InputWaits();
    Enable(menu, 40023, inputIdle && app.undo.CanUndo());
    Enable(menu, 40024, inputIdle && app.undo.CanRedo());
    Enable(menu, 40091, !app.currentPath.IsEmpty() && app.modified);
    Enable(menu, 40050, app.currentNode && app.currentNode->IsGroup());

    // An item is checked when the filter holds its kind. The first two are also checked when their
    // keysHeld entry is set, so keysHeld[0] checks 40272 even with an empty filter.
    for (int i = 0; i < 4; ++i) {
        bool on = false;
        for (uint32_t k = 0; k < app.pickFilter.GetCount(); ++k)
            on = on || app.pickFilter[k] == kPickFilterKinds[i];
        Check(menu, kPickFilterFirst + i, on || (i < 2 && app.keysHeld[i]));
    }
    Check(menu, kPickFilterNone, app.pickFilter.GetCount() == 0);

    // The snap items show what the snap bar's buttons show.
    const kglSnap& snap = *app.document.GetSnap();
    const kglSnapButtonState snapping{snap.flags, snap.currentLevel, app.settings.snap3D, app.secondSnap != 0};
    for (const kglBarRow& row : kglSnapBarRows)
        Check(menu, row.command, kglSnapButtonPressed(row.command, snapping));
    Check(menu, kViewObjectSwitch, app.viewObjectSwitch);

    WndDockingView* mainTools = dockingViews[VIEW_MAIN_TOOLS];
    // Checked only when the main tools view is visible and its content is its window's first
    // child.
    Check(menu, 50007, Shown(mainTools) && mainTools->content && GetWindow(mainTools->window, GW_CHILD) == mainTools->content);
    Check(menu, 40040, Shown(dockingViews[VIEW_TOOLS1]));
    Check(menu, 40130, Shown(dockingViews[VIEW_TOOLS2]));

    const bool animation = app.document.GetAnimationMode() != 0;
    const int shownFrame = GetActiveInnerFrame();
    // Only on the model frame's own menu do 40250 and 767 split the model frame between plain and
    // animation mode. On any other menu, 40250 follows the shown frame alone.
    const bool modelMenu = GetInnerFrame(0) && menu == GetInnerFrame(0)->menu;
    Check(menu, 40250, shownFrame == 0 && !(modelMenu && animation));
    Check(menu, 767, modelMenu && shownFrame == 0 && animation);
    Check(menu, 40251, shownFrame == 1);
    if (wlWndInnerFrame* drawing = GetInnerFrame(1))
        CheckPageItems(menu, *static_cast<WndClient_Drawing*>(drawing->client));

    // The item needs both update keys in the settings file's Maintenance section and
    // HasPath12Folder false.
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    Enable(menu, 40302, HasText(u"UpdatesHostURL", settings) && HasText(u"UpdatesFileURL", settings) &&
                            !app.HasPath12Folder());
}

// One kind of pick-filter item, or none.
void WndFrame::SetPickFilter(UINT id)
{
    App& app = *theApp;
    // Clearing first leaves at most one kind after each call. An id outside the four, such as
    // kPickFilterNone, leaves the filter empty.
    app.pickFilter.Clear();
    if (id >= kPickFilterFirst && id < kPickFilterFirst + 4)
        app.pickFilter.Append(kPickFilterKinds[id - kPickFilterFirst]);
}

int WndFrame::ToggleSwitch(UINT id)
{
    App& app = *theApp;
    // Returns 1 for the four switches handled here and 0 for any other id.
    switch (id) {
    case kSnap3D:
        app.settings.snap3D = !app.settings.snap3D;
        // The toolbar buttons are synced so that they show the flipped flag.
        app.SyncToolbarButtons();
        return 1;
    case kSecondSnap:
        app.secondSnap = !app.secondSnap;
        app.SyncToolbarButtons();
        return 1;
    case kViewObjectSwitch:
        app.viewObjectSwitch = !app.viewObjectSwitch;
        // Linked, the parallel views follow the active view at once.
        if (app.viewObjectSwitch && app.activeView)
            app.InvalidateViewsOf(app.activeView->camera, nullptr);
        return 1;
    case kSurfacesOnlySwitch:
        app.surfacesOnly = !app.surfacesOnly;
        // The mode button's pressed state follows the new flag, and the views redraw to show or
        // drop what the switch filters.
        app.PressModeButton(id, app.surfacesOnly != 0);
        app.RedrawViews(0, 0, 0);
        return 1;
    }
    return 0;
}
