// A small program showing the tool parameter page for a tool with one parameter of every kind:
// numbers with their sliders and alternate bounds, a text, a file name, radio and check items, a
// push button, a list, a colour, and the captions of the kinds that wait for picks.
#include "UI/Views/WndPP_Params.h"
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "scene/history/ModelingServer.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Texts for the ids the page asks for; any other id gets nullptr.
const char16_t* DemoText(uint32_t id)
{
    switch (id) {
    case 1305: return u"ParamPageDemo";
    case 1320: return u"Done";
    case 1391: return u"Browse...";
    case 1392: return u"All files|*.*";
    case 1393: return u"Choose colour...";
    default: return nullptr;
    }
}

class DemoWindow : public wlWindow {
public:
    // The page is built on the server, whose tool parameters it shows.
    explicit DemoWindow(ModelingServer& server) : page(&server) {}
    const WCHAR* GetClassName() override { return L"ParamPageDemo"; }
    DWORD GetStyle() override { return WS_OVERLAPPEDWINDOW | WS_VISIBLE; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Keeps the page filling the client area once the page's window exists.
        if (msg == WM_SIZE && page.window)
            SetWindowPos(page.window, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
        // Closing the frame ends the message loop that main runs.
        if (msg == WM_DESTROY)
            PostQuitMessage(0);
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    WndPP_Params page;
};

void Describe(kglTestTool& tool)
{
    // These arrays are static because the parameters keep pointers to them past this function. The
    // third option is indented one level.
    static const char16_t* const shapes[] = {u"Circle", u"Square", u"Hexagon"};
    static const char16_t* const options[] = {u"Cap the ends", u"Keep the inputs", u"Show the frame"};
    static int32_t indents[] = {0, 0, 1};
    kglMTParameter* p = tool.params;
    p[MTP_DOUBLE].label = u"&Radius";
    // The radius has lower and upper bounds on, with an upper bound of 10. Its alternate bounds
    // are on too, with an upper bound of 8.
    p[MTP_DOUBLE].lowerOn = p[MTP_DOUBLE].upperOn = 1;
    p[MTP_DOUBLE].upper = 10;
    p[MTP_DOUBLE].altLowerOn = p[MTP_DOUBLE].altUpperOn = 1;
    p[MTP_DOUBLE].altUpper = 8;
    p[MTP_INT].label = u"&Segments";
    p[MTP_INT].lowerOn = p[MTP_INT].upperOn = 1;
    p[MTP_INT].lowerInt = 1;
    p[MTP_INT].upperInt = 64;
    // The integer starts at 12, within its bounds of 1 to 64.
    tool.intValue = 12;
    p[MTP_CHOICE].label = u"S&hape";
    p[MTP_CHOICE].itemTexts = const_cast<const char16_t**>(shapes);
    p[MTP_FLAGS].label = u"&Options";
    p[MTP_FLAGS].itemTexts = const_cast<const char16_t**>(options);
    p[MTP_FLAGS].itemIndents = indents;
    p[MTP_STRING].label = u"&Name";
    tool.text.Set(u"Handle profile");
    p[MTP_FILE].label = u"&Texture";
    tool.file.Set(u"wood.png");
    p[MTP_BUTTON].label = u"&Flip direction";
    p[MTP_LIST].label = u"&Layers";
    // The list is shown three rows high.
    p[MTP_LIST].visibleRows = 3;
    tool.list.Insert(u"Construction", 2);
    tool.list.SetSelected(1, 1);
    p[MTP_COLOR].label = u"&Colour";
    // The double-input parameter is hidden from the page.
    p[MTP_DOUBLE_INPUT].flags = MTP_FLAG_HIDDEN;
}

}  // namespace

int main()
{
    wlApp app;
    app.SetInstance(GetModuleHandleW(nullptr));
    // The text loader is installed before any text is loaded. If the caption box class cannot be
    // registered, the program exits with 1.
    kglSetTextLoader(DemoText);
    if (!wlRegisterCaptionBoxClass(app.instance))
        return 1;
    kglTestTool tool;
    Describe(tool);
    // The server reads the tool's own parameter array, all MTP_TYPE_COUNT entries of it.
    ModelingServer server(*kglGetApplication());
    server.activeTool = &tool;
    server.params = tool.params;
    server.paramCount = MTP_TYPE_COUNT;

    DemoWindow frame(server);
    // A failure to create either window ends the program with 1.
    if (!frame.CreateTopLevel(app.instance, L"Tool parameters"))
        return 1;
    SetWindowPos(frame.window, nullptr, 40, 40, 380, 960, SWP_NOZORDER);
    ShowWindow(frame.window, SW_SHOW);
    if (!frame.page.CreateChild(frame.window))
        return 1;
    RECT client;
    GetClientRect(frame.window, &client);
    // The page is sized to the frame's client area before its controls are laid out in it.
    SetWindowPos(frame.page.window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
    frame.page.BuildControls(client);
    ShowWindow(frame.page.doneButton, SW_SHOW);
    // The process exits with 1 when Run returns a negative value and with 0 otherwise.
    return app.Run(0, nullptr, 0, 0, -1, 0) < 0;
}
