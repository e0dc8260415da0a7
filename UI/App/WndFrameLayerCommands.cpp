// The main frame's layer commands on the marked layers: deleting them with the objects on them,
// their colour, and showing, hiding or locking them; the work on the world is selection/'s.
#include "UI/App/WndFrame.h"

#include "UI/App/App.h"
#include "UI/App/selection/AppLayers.h"
#include "scene/kglLayer.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_layers {

constexpr uint32_t kTextAllLayersMarked = 139, kTextDeleteLayers = 1448;

enum : UINT { LAYER_DELETE = 40166, LAYER_COLOUR = 40163, LAYER_SHOW = 40161, LAYER_HIDE = 40164, LAYER_LOCK = 40162 };

// The state each state command gives its layers (kglLayer::hidden).
struct StateCommand {
    UINT id;
    int32_t state;
};
constexpr StateCommand kStateCommands[] = {{LAYER_SHOW, 0}, {LAYER_HIDE, 1}, {LAYER_LOCK, 2}};

// The colour dialog's own colours, kept for the run as the user left them.
COLORREF customColours[16];

int Tell(App& app, uint32_t text, uint32_t type)
{
    return app.MessageBox(app.LoadStringCopy(text), app.LoadStringCopy(kFrameTextCaption), type);
}

// The layers go with everything on them; the first layer left unmarked becomes current first.
// True when nodes were deleted.
bool DeleteMarkedLayers(App& app)
{
    const kglFastMesh<kglLayer*> marked = AppMarkedLayers(app.document);
    kglLayer* kept = AppFirstLayerNotIn(app.document, marked);
    if (!kept) {
        Tell(app, kTextAllLayersMarked, MB_ICONSTOP);
        return false;
    }
    app.document.SetCurrentLayer(kept);
    // A macro being played keeps its layers: it cannot answer the question.
    if (app.macroPlaying || Tell(app, kTextDeleteLayers, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const int deleted = AppDeleteLayers(app.selectionState, app, marked);
    app.InvalidateBrowser();
    // Layers gone without objects still leave the document changed, to be saved.
    if (!deleted) {
        if (marked.GetCount())
            app.SetModified();
        return false;
    }
    app.PushUndo();
    app.RedrawViews(0, 0, 0);
    return true;
}

void ChooseLayerColour(App& app, HWND owner)
{
    const kglFastMesh<kglLayer*> marked = AppMarkedLayers(app.document);
    if (!marked.GetCount())
        return;
    kglLayer& layer = *marked[0];
    auto byte = [](double c) { return BYTE(c * 255); };
    CHOOSECOLORW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.rgbResult = RGB(byte(layer.color.x), byte(layer.color.y), byte(layer.color.z));
    request.lpCustColors = customColours;
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    if (!ChooseColorW(&request))
        return;
    kglColorRefToVector4(request.rgbResult, layer.color);
    app.SetModified();
    app.InvalidateBrowser();
    app.RedrawViews(0, 0, 0);
}

void SetStates(App& app, int32_t state)
{
    if (AppSetLayerStates(AppMarkedLayers(app.document), state))
        app.SetModified();
    app.InvalidateBrowser();
    app.RedrawViews(0, 0, 0);
}

}  // namespace frame_layers

int WndFrame::OnLayerCommand(UINT id)
{
    using namespace frame_layers;
    App& app = *theApp;
    for (const StateCommand& command : kStateCommands) {
        if (command.id == id) {
            SetStates(app, command.state);
            return 1;
        }
    }
    switch (id) {
    case LAYER_DELETE:
        // The drawing pages show the deleted objects too.
        if (DeleteMarkedLayers(app))
            if (wlWndInnerFrame* pages = GetInnerFrame(1); pages && pages->client)
                InvalidateRect(pages->client->window, nullptr, TRUE);
        return 1;
    case LAYER_COLOUR:
        ChooseLayerColour(app, window);
        return 1;
    default:
        return 0;
    }
}
