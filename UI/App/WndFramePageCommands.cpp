// The drawing frame's commands: the selected page objects cut, copied, pasted and deleted, the
// page's zoom, the printer set-up, and the commands the drawing client handles itself.
#include "UI/App/WndFrame.h"

#include "UI/App/App.h"
#include "scene/kglDrawing.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_pages {

enum : UINT {
    PAGE_CUT = 40203, PAGE_COPY = 40204, PAGE_PASTE = 40205, PAGE_DELETE = 40206, PAGE_FIT = 40222,
    PAGE_PRINTER = 40232, PAGE_CLIENT_FIRST = 40238, PAGE_CLIENT_LAST = 40249,
};

void Invalidate(WndClient_Drawing& client) { InvalidateRect(client.window, nullptr, TRUE); }

void CopySelected(App& app, WndClient_Drawing& client)
{
    app.pageClipboard.Clear();
    for (kglDrawing_Obj* object : client.selected)
        if (auto* copy = reinterpret_cast<kglDrawing_Obj*>(object->Message(DOBJ_MSG_CLONE)))
            app.pageClipboard.Append(copy);
}

// The selected objects leave the current page, which destroys them.
void RemoveSelected(App& app, WndClient_Drawing& client)
{
    if (kglDrawing_Page* page = app.document.drawing.CurrentPage())
        for (kglDrawing_Obj* object : client.selected)
            page->objects.FindAndRemove(object, 0);
    client.selected.Clear();
    app.SetModified();
    Invalidate(client);
}

void Paste(App& app, WndClient_Drawing& client)
{
    kglDrawing_Page* page = app.document.drawing.CurrentPage();
    if (!page)
        return;
    for (kglDrawing_Obj* object : app.pageClipboard)
        if (auto* copy = reinterpret_cast<kglDrawing_Obj*>(object->Message(DOBJ_MSG_CLONE)))
            page->objects.Append(copy);
    app.SetModified();
    Invalidate(client);
}

void SetZoom(WndClient_Drawing& client, int32_t fit, int32_t percent)
{
    client.fitPage = fit;
    client.zoomPercent = percent;
    Invalidate(client);
}

}  // namespace frame_pages

int WndFrame::OnPageCommand(UINT id)
{
    using namespace frame_pages;
    App& app = *theApp;
    wlWndInnerFrame* inner = GetInnerFrame(1);
    auto* client = inner ? static_cast<WndClient_Drawing*>(inner->client) : nullptr;
    const bool isPageCommand = (id >= PAGE_CUT && id <= PAGE_DELETE) || id == PAGE_FIT || id == PAGE_PRINTER ||
                               (id >= PAGE_CLIENT_FIRST && id <= PAGE_CLIENT_LAST);
    for (const FrameZoomCommand& zoom : kFrameZoomCommands) {
        if (zoom.id == id) {
            if (client)
                SetZoom(*client, 0, zoom.percent);
            return 1;
        }
    }
    if (!isPageCommand)
        return 0;
    if (!client || !client->window)
        return 1;
    switch (id) {
    case PAGE_CUT:
    case PAGE_COPY:
        if (!app.document.drawing.pages.GetCount())
            return 1;
        CopySelected(app, *client);
        if (id == PAGE_CUT)
            RemoveSelected(app, *client);
        return 1;
    case PAGE_PASTE:
        Paste(app, *client);
        return 1;
    case PAGE_DELETE:
        RemoveSelected(app, *client);
        return 1;
    case PAGE_FIT:
        SetZoom(*client, 1, client->zoomPercent);
        return 1;
    case PAGE_PRINTER:
        // The printer's settings are read when the pages draw.
        Invalidate(*client);
        return 1;
    default:
        SendMessageW(client->window, WM_COMMAND, id, 0);
        return 1;
    }
}
