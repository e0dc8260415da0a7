// The message pump and its hot-key, accelerator and filter registries; resource loaders.
#include "UI/WindowLib/wlApp.h"

#include <algorithm>
#include <new>
#include <utility>

#include "UI/WindowLib/calc/wlHotKeyCalc.h"

namespace {

// The window that received the last WM_MOUSEMOVE taken by Run: wheel messages go there, to
// the window under the pointer rather than the focus window.
HWND gLastMouseWindow = nullptr;

// gText serves LoadString and gText2 serves LoadString2, so a text from each can be held at once.
WCHAR gText[1024], gText2[1024];

const WCHAR* LoadText(WCHAR* buffer, HINSTANCE module, unsigned id) {
    buffer[0] = 0;
    // LoadStringW is given 1023 as the buffer size, so a longer text is cut to 1022 characters
    // plus its terminator; a missing id leaves the empty text.
    if (LoadStringW(module, id, buffer, 1023) <= 0) buffer[0] = 0;
    return buffer;
}

// Only the table the list built itself is destroyed; the caller's table is never touched.
void DestroyRebuilt(wlAccTable& t) {
    if (t.rebuilt) DestroyAcceleratorTable(t.rebuilt);
    t.rebuilt = nullptr;
}

}  // namespace

// An empty source, or a failed allocation, gives an empty copy with count 0 and no ranges.
wlMsgFilter::wlMsgFilter(const wlMsgFilter& other) {
    if (other.count <= 0) return;
    ranges = new (std::nothrow) wlMsgRange[other.count];
    if (!ranges) return;
    std::copy_n(other.ranges, other.count, ranges);
    count = other.count;
}

// The source is left empty, so its destructor frees nothing.
wlMsgFilter::wlMsgFilter(wlMsgFilter&& other) noexcept
    : count(std::exchange(other.count, 0)), ranges(std::exchange(other.ranges, nullptr)) {}

wlMsgFilter& wlMsgFilter::operator=(const wlMsgFilter& other) {
    // Copy first, then swap in by the move assignment: the old ranges end up in copy and are freed
    // when it goes out of scope.
    wlMsgFilter copy(other);
    return *this = std::move(copy);
}

wlMsgFilter& wlMsgFilter::operator=(wlMsgFilter&& other) noexcept {
    // After the swap, other holds the old ranges and frees them when it is destroyed.
    std::swap(count, other.count);
    std::swap(ranges, other.ranges);
    return *this;
}

wlMsgFilter::~wlMsgFilter() {
    delete[] ranges;
}

wlApp::wlApp() = default;

wlApp::~wlApp() {
    filters.Clear();
    // ClearAccelerators, rather than emptying the list directly, also destroys every rebuilt
    // table.
    ClearAccelerators();
    hotKeys.Clear();
}

int wlApp::PreTranslateMessage(MSG*) {
    // By default every message passes.
    return 1;
}

void wlApp::OnIdle() {}

int wlApp::SetInstance(HINSTANCE module) {
    instance = module;
    return 1;
}

void wlApp::SetMessageRange(unsigned min, unsigned max) {
    messageMin = min;
    messageMax = max;
}

int wlApp::Run(int peekMode, HWND window, unsigned min, unsigned max, int count, int noWait) {
    SetMessageRange(min, max);
    MSG msg;
    // count 0 returns 0 at once; -1 never counts down, so the loop ends only on WM_QUIT or a
    // failure.
    while (count != 0) {
        if (peekMode || noWait) {
            if (!PeekMessageW(&msg, window, min, max, PM_REMOVE)) {
                // With noWait alone an empty queue is polled again at once; only peek mode calls
                // OnIdle.
                if (peekMode) OnIdle();
                continue;
            }
        } else {
            // A failure (an invalid window, say) would otherwise repeat without end; on 0 the
            // message is WM_QUIT.
            if (GetMessageW(&msg, window, min, max) == -1) return -1;
        }
        if (msg.message == WM_QUIT) {
            quitCode = int(msg.wParam);
            return 1;
        }
        // A dropped message does not count: with count 3 the loop returns 0 after three messages
        // that ProcessMessage accepted.
        if (!ProcessMessage(&msg)) continue;
        if (count != -1) count--;
    }
    return 0;
}

// Answers 0 when PreTranslateMessage dropped the message, which then does not count.
int wlApp::ProcessMessage(MSG* msg) {
    if (!PreTranslateMessage(msg)) return 0;
    // The wheel message is redirected before filtering and dispatch, so the filters, hot keys and
    // accelerators see the window under the pointer.
    if (msg->message == WM_MOUSEMOVE)
        gLastMouseWindow = msg->hwnd;
    else if (msg->message == WM_MOUSEWHEEL)
        msg->hwnd = gLastMouseWindow;
    // Each stage can claim the message in this order: a filtered message, a matched hot key or a
    // translated accelerator is neither translated nor dispatched.
    if (!IsFiltered(msg) && !DispatchHotKeys(msg) && !TranslateAccelerators(msg)) {
        TranslateMessage(msg);
        DispatchMessageW(msg);
    }
    return 1;
}

int wlApp::AddHotKey(const wlHotKey& hotKey) {
    // Duplicates are not checked, so the same key can be added twice and is then dispatched twice.
    return hotKeys.Append(hotKey);
}

int wlApp::RemoveHotKey(int key, int modifiers) {
    // i advances only when nothing was removed, so after a removal the record that now sits at i
    // is checked too; every matching record goes.
    for (uint32_t i = 0; i < hotKeys.GetCount();)
        if (hotKeys[i].key == key && hotKeys[i].modifiers == modifiers)
            hotKeys.Remove(i, 1);
        else
            i++;
    return 1;
}

void wlApp::ClearHotKeys() {
    hotKeys.Clear();
}

void wlApp::EnableHotKeys(int on) {
    hotKeysEnabled = on;
}

int wlApp::DispatchHotKeys(MSG* msg) {
    UINT m = msg->message;
    if (!hotKeysEnabled ||
        (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP))
        return 0;
    // A negative GetKeyState means the key is down now.
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool system = m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
    int matched = 0;
    // A copy of each record: a dispatched key may change the list.
    for (uint32_t i = 0; i < hotKeys.GetCount(); i++) {
        wlHotKey k = hotKeys[i];
        // Down and up messages both match. The stored modifiers must equal what wlHotKeyModifiers
        // derives for this key from the live Shift and Ctrl state and from whether the message is
        // a system key message.
        if (WPARAM(k.key) != msg->wParam ||
            k.modifiers != wlHotKeyModifiers(k.key, shift, ctrl, system))
            continue;
        // A match with no window still counts, so the message is swallowed without being delivered
        // to any window.
        matched = 1;
        if (k.window) {
            MSG sent = *msg;
            sent.hwnd = k.window;
            DispatchMessageW(&sent);
        }
    }
    return matched;
}

int wlApp::AddAccelerators(const wlAccTable& table) {
    // A table already in the list is refused with 0.
    for (const wlAccTable& t : accelerators)
        if (t.table == table.table) return 0;
    // Only window and table are taken, so any rebuilt or emptied state in the argument is ignored.
    wlAccTable record(table.window, table.table);
    return accelerators.Append(record);
}

int wlApp::RemoveAccelerators(HACCEL table) {
    // Every record for the table goes, each taking its rebuilt copy with it.
    for (uint32_t i = 0; i < accelerators.GetCount();)
        if (accelerators[i].table == table) {
            DestroyRebuilt(accelerators[i]);
            accelerators.Remove(i, 1);
        } else {
            i++;
        }
    return 1;
}

void wlApp::ClearAccelerators() {
    for (wlAccTable& t : accelerators) DestroyRebuilt(t);
    accelerators.Clear();
}

int wlApp::RemoveAcceleratorCommand(int command) {
    for (wlAccTable& t : accelerators) {
        if (t.emptied) continue;
        // Working from the rebuilt table lets successive removals build on each other.
        HACCEL current = t.rebuilt ? t.rebuilt : t.table;
        // With a null buffer the call answers the number of entries.
        int n = CopyAcceleratorTableW(current, nullptr, 0);
        if (n <= 0) continue;
        ACCEL* all = new (std::nothrow) ACCEL[n];
        if (!all) continue;
        n = CopyAcceleratorTableW(current, all, n);
        ACCEL* end = std::remove_if(all, all + n, [&](const ACCEL& a) { return a.cmd == command; });
        int kept = int(end - all);
        // Example: 5 entries, 2 of them for command, give kept = 3, and a new 3-entry table
        // replaces the old rebuilt one. When none match, nothing changes.
        if (kept < n) {
            HACCEL fresh = kept ? CreateAcceleratorTableW(all, kept) : nullptr;
            // When creating the table fails, the record keeps translating with its previous table;
            // when nothing is kept, the record is marked emptied and has no table.
            if (fresh || !kept) {
                DestroyRebuilt(t);
                t.rebuilt = fresh;
                t.emptied = !kept;
            }
        }
        delete[] all;
    }
    return 1;
}

int wlApp::TranslateAccelerators(MSG* msg) {
    for (uint32_t i = 0; i < accelerators.GetCount(); i++) {
        const wlAccTable& t = accelerators[i];
        if (t.emptied) continue;
        // The first table that translates the message claims it; later tables are not tried.
        if (TranslateAcceleratorW(t.window, t.rebuilt ? t.rebuilt : t.table, msg)) return 1;
    }
    return 0;
}

wlMsgRange* wlApp::AddMessageFilter(const wlMsgRange* ranges, int count) {
    if (count < 0) return nullptr;
    // The element Grow returns is the new filter at the end of the list; on an allocation failure
    // the count is set back by one, removing it again.
    wlMsgFilter* f = filters.Grow(1);
    if (!f) return nullptr;
    // At least one range, so that every filter has a distinct handle.
    f->ranges = new (std::nothrow) wlMsgRange[std::max(count, 1)]{};
    if (!f->ranges) {
        filters.SetCount(filters.GetCount() - 1, 0);
        return nullptr;
    }
    // count may be 0: such a filter holds one zeroed range, counts none and filters nothing.
    std::copy_n(ranges, count, f->ranges);
    f->count = count;
    return f->ranges;
}

void wlApp::RemoveMessageFilter(const wlMsgRange* handle) {
    // Filters are found by the address AddMessageFilter returned; an unknown handle changes
    // nothing.
    for (uint32_t i = 0; i < filters.GetCount(); i++)
        if (filters[i].ranges == handle) {
            filters.Remove(i, 1);
            return;
        }
}

int wlApp::IsFiltered(const MSG* msg) {
    for (const wlMsgFilter& f : filters)
        for (int i = 0; i < f.count; i++) {
            const wlMsgRange& r = f.ranges[i];
            bool inside = r.first <= msg->message && msg->message <= r.last;
            // Any range of any filter can drop the message. Example: a pass range 0x100..0x109
            // drops WM_PAINT (0x000F) because it lies outside, and a range with pass 0 over the
            // same messages drops WM_KEYDOWN (0x0100).
            if (inside != (r.pass != 0)) return 1;
        }
    return 0;
}

const WCHAR* wlApp::LoadString(unsigned id, int fromResourceModule) {
    // Id 0 gives the empty text without a look-up.
    if (id == 0) {
        gText[0] = 0;
        return gText;
    }
    return LoadText(gText, fromResourceModule ? resourceModule : instance, id);
}

const WCHAR* wlApp::LoadString2(unsigned id, int fromResourceModule) {
    return LoadText(gText2, fromResourceModule ? resourceModule : instance, id);
}

HBITMAP wlApp::LoadBitmap(int id) {
    // Bitmaps and cursors come from instance, while menus come from resourceModule.
    return LoadBitmapW(instance, MAKEINTRESOURCEW(id));
}

HCURSOR wlApp::LoadCursor(int id) {
    return LoadCursorW(instance, MAKEINTRESOURCEW(id));
}

HMENU wlApp::LoadMenu(int id) {
    return LoadMenuW(resourceModule, MAKEINTRESOURCEW(id));
}

HMODULE wlGetLibraryModule() {
    HMODULE module = nullptr;
    // FROM_ADDRESS picks the module that contains this function's code; UNCHANGED_REFCOUNT leaves
    // nothing to release. On failure the answer is NULL.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&wlGetLibraryModule), &module);
    return module;
}
