// Macro recording and playback in the application: the views' lines, the start and stop of a
// recording, the playback thread, and the fixed state both start from.
#include <cstdio>
#include <string>

#include "UI/App/App.h"
#include "UI/App/AppMacroPlayer.h"
#include "UI/App/shell/MacroRecorder.h"
#include "UI/Views/WndView3D.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

// Named rather than anonymous: the program's sources share unity units.
namespace app_macro {

constexpr UINT kCommandFinish = 40121, kCommandSelectObjects = 50003, kCommandAxisX = 50000,
               kCommandViewObject = 40143;
// Sent as the WM_COMMAND command to the tool page when playback stops; the player's control window
// takes the same value as Escape.
constexpr WPARAM kPageEscape = 0xFFFF;
// Poll interval of the playback thread while it is held.
constexpr DWORD kWaitMs = 100;
// Index into views3D of the view that a reset activates; skipped when there are no more than three
// views.
constexpr int kActiveViewAtStart = 3;

// The whole file, or false when it cannot be read or is larger than the player takes.
bool ReadMacroFile(const char16_t* path, std::string& bytes)
{
    FILE* file = fopen(AppNativePath(path).ToUtf8().c_str(), "rb");
    if (!file)
        return false;
    char block[4096];
    size_t n = 0;
    bool fits = true;
    // Reads in 4096-byte blocks. The first block that would take the total past
    // MacroPlayer::kMaxBytes is dropped and the loop ends. A file of exactly kMaxBytes fits, and
    // an empty file reads as true with no bytes, leaving the verdict to the player's Load.
    while (fits && (n = fread(block, 1, sizeof block, file)) > 0) {
        fits = bytes.size() + n <= MacroPlayer::kMaxBytes;
        if (fits)
            bytes.append(block, n);
    }
    // A read error also gives false, and bytes may then hold the blocks appended before it.
    const bool read = !ferror(file) && fits;
    fclose(file);
    return read;
}

}  // namespace app_macro

// Linear search over views3D; it gives -1 for null or for any view not in the list, and the
// writers below use that to ignore the event.
int App::ViewIndex(const WndView3D* view) const
{
    for (uint32_t i = 0; i < views3D.GetCount(); ++i)
        if (views3D[i] == view)
            return int(i);
    return -1;
}

void App::WriteViewEvent(int code, WndView3D* view, uint32_t flags, POINT p)
{
    const int index = ViewIndex(view);
    // Nothing is written for views outside views3D or when no recording is on; the index check
    // comes first, so view is used only once it is known.
    if (index < 0 || !MacroRecorder::IsRecording())
        return;
    RECT client = {};
    GetClientRect(view->window, &client);
    // AppMacroPlayer::View builds the frame with the same call on the live view, so recorded and
    // played-back points are measured against the same frame.
    const MacroViewFrame frame =
        MacroViewScale(client.right, client.bottom, view->CameraKind() == 6, document.drawState.imageAspect);
    MacroRecorder::WriteMouse(code, index, flags, frame, p.x, p.y);
}

void App::WriteCameraRecord(int code, WndView3D* view)
{
    const int index = ViewIndex(view);
    kglLeaf* camera = view ? view->camera : nullptr;
    if (index < 0 || !camera || !MacroRecorder::IsRecording())
        return;
    // One code records only the view's display mode, as a pair; every other code records the
    // camera.
    if (code == 22) {
        MacroRecorder::WritePair(code, index, int(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE)));
        return;
    }
    const auto* data = reinterpret_cast<const kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return;
    // Ten values in the order eye, target, up, zoom; AppMacroPlayer::SetCamera reads them back by
    // the same positions.
    const double values[10] = {data->eye.x,    data->eye.y,    data->eye.z, data->target.x, data->target.y,
                               data->target.z, data->up.x,     data->up.y,  data->up.z,     data->zoom};
    MacroRecorder::WriteCamera(code, index, values);
}

// Brings the program to one fixed state before both recording and playback, so a macro replays
// from the state it was recorded in. Toolbar buttons are synced after the snap flags change, and
// the views lose WS_MAXIMIZE before their parent gets WM_SIZE, so the resize lays them out
// unmaximised.
void App::ResetForMacro()
{
    using namespace app_macro;
    frame.OnCommand(kCommandSelectObjects, 0);
    // The axis command is sent only for an axis whose toggle is off.
    for (UINT axis = 0; axis < 3; ++axis)
        if (!axisToggles[axis])
            frame.OnCommand(kCommandAxisX + axis, 0);
    document.snap.flags = 0;
    SyncToolbarButtons();
    if (hotKeysWindow && hotKeysWindow->window)
        DestroyWindow(hotKeysWindow->window);
    if (viewObjectSwitch)
        frame.OnCommand(kCommandViewObject, 0);
    settings.viewLayout = 0;
    for (WndView3D* view : views3D)
        SetWindowLongW(view->window, GWL_STYLE, GetWindowLongW(view->window, GWL_STYLE) & ~WS_MAXIMIZE);
    if (views3D.GetCount() > kActiveViewAtStart)
        views3D[kActiveViewAtStart]->Activate();
    if (views3D.GetCount()) {
        HWND client = GetParent(views3D[0]->window);
        RECT r = {};
        GetClientRect(client, &r);
        SendMessageW(client, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
}

// Ignored while a recording runs. The reset comes before the recorder opens the file, so it
// happens even when Start fails; a failed Start only beeps and leaves macroRecording at 0.
void App::StartMacroRecording(const char16_t* path)
{
    if (MacroRecorder::IsRecording())
        return;
    ResetForMacro();
    if (!MacroRecorder::Start(AppNativePath(path).ToUtf8().c_str())) {
        MessageBeep(0);
        return;
    }
    macroRecording = 1;
    UpdateTitle();
}

// With no recording on, it still clears macroRecording and refreshes the title; capture is
// released only when a recording was stopped.
void App::StopMacroRecording()
{
    if (MacroRecorder::IsRecording()) {
        MacroRecorder::Stop();
        ReleaseCapture();
    }
    macroRecording = 0;
    UpdateTitle();
}

// Refused silently while recording or playing. The file is read and loaded before any window
// changes, so a failed load only beeps. The frame stays disabled until StopMacro enables it again.
void App::PlayMacro(const char16_t* path)
{
    using namespace app_macro;
    if (MacroRecorder::IsRecording() || macroPlayer.Playing())
        return;
    // The thread of a playback just stopped may still be on its way out; it uses the player.
    if (macroThread && WaitForSingleObject(macroThread, 0) == WAIT_TIMEOUT) {
        MessageBeep(0);
        return;
    }
    // The previous thread's handle is closed here, once that thread has ended, rather than when it
    // exits.
    if (macroThread)
        CloseHandle(macroThread);
    macroThread = nullptr;
    std::string bytes;
    if (!ReadMacroFile(path, bytes) || !macroPlayer.Load(bytes)) {
        MessageBeep(0);
        return;
    }
    EnableWindow(frame.window, FALSE);
    ResetForMacro();
    // unattended is set only around the New command here; the thread sets it again for the whole
    // playback.
    unattended = 1;
    frame.OnCommand(kAppCommandNew, 1);
    unattended = 0;
    // The host sends its calls to this control window, so the window must exist before the host is
    // made and before the thread starts.
    macroControl.Create(frame.window, L"", 0, 0, 0, 0, nullptr, nullptr);
    macroHost = std::make_unique<AppMacroPlayer>(*this, macroControl.window);
    macroPlaying = 1;
    // If the thread cannot start, StopMacro undoes the setup above.
    macroThread = CreateThread(nullptr, 0, MacroPlaybackThread, this, 0, nullptr);
    if (!macroThread)
        StopMacro();
    UpdateTitle();
}

DWORD WINAPI App::MacroPlaybackThread(void* self)
{
    using namespace app_macro;
    // Runs off the user-interface thread; the host's calls reach the windows through the control
    // window.
    App& app = *static_cast<App*>(self);
    app.unattended = 1;
    for (;;) {
        // Held in 100 ms steps while the recorder reports a suspension or runFlag is clear, but
        // only while the player is still playing, so a stop during the hold ends the wait.
        while ((MacroRecorder::Suspension() || !app.runFlag) && app.macroPlayer.Playing())
            Sleep(kWaitMs);
        // A false Step ends playback; otherwise the pending message waits out its delay and is
        // then posted, not sent, to its window.
        if (!app.macroPlayer.Step(*app.macroHost))
            break;
        Sleep(app.macroPlayer.Pending().delayMs);
        app.macroPlayer.PostPending([](const MacroMessage& m) {
            PostMessageW(HWND(m.window), m.message, WPARAM(m.wParam), LPARAM(m.lParam));
        });
    }
    // modified and unattended are cleared as the thread ends, whatever stopped it.
    app.modified = 0;
    app.unattended = 0;
    return 0;
}

// Does nothing unless the player's Stop reports a playback to stop. Stop also fills release, which
// is sent with wParam 0 to its window when it names one. The tool page then gets the Escape
// command and the frame the finish command, both before the reset.
void App::StopMacro()
{
    using namespace app_macro;
    MacroMessage release;
    if (!macroPlayer.Stop(release))
        return;
    if (macroControl.window)
        DestroyWindow(macroControl.window);
    EnableWindow(frame.window, TRUE);
    if (release.window)
        SendMessageW(HWND(release.window), release.message, 0, release.lParam);
    SendMessageW(paramPage.window, WM_COMMAND, kPageEscape, 0);
    SendMessageW(frame.window, WM_COMMAND, kCommandFinish, 0);
    ResetForMacro();
    ReleaseCapture();
    macroPlaying = 0;
    UpdateTitle();
}
