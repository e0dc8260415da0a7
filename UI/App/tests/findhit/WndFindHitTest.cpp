// The hit chooser under Wine: no window for fewer than two candidates, the window following the
// pointer below its last row, Escape putting the pointer back, a quit ending the choice, and the
// highlight following the row under the pointer.
#include "UI/testing/wine_gtest.h"

#include "UI/App/WndFindHit.h"

#include <vector>

namespace {

// Three hit records whose addresses the tests compare against the pointer that Choose returns.
const uint32_t kHits[3][6] = {{3, 1, 1, 0, 1, 0}, {3, 2, 2, 0, 2, 0}, {3, 3, 3, 0, 3, 0}};

class WndFindHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(owner.CreateTopLevel(GetModuleHandleW(nullptr), L"owner"), nullptr);
        chooser.allowed = RECT{-10000, -10000, 10000, 10000};
        // A known starting point, so the Escape test can check that the pointer comes back to 300,
        // 300.
        SetCursorPos(300, 300);
    }
    void TearDown() override { DestroyWindow(owner.window); }
    void Offer(int n)
    {
        // Each candidate points at the next row of kHits with a label counting from one; for
        // example, i = 0 gives "hit 1".
        for (int i = 0; i < n; i++)
            chooser.candidates.push_back({kHits[i], u"hit " + std::u16string(1, char16_t(u'1' + i))});
    }
    // Runs the step once the popup is up, from inside the chooser's own loop.
    const uint32_t* ChooseWhileOpen(void (*step)(HWND popup))
    {
        // Choose runs its own message loop and returns only when the choice is over, so the step
        // must run from a thread timer that fires while that loop dispatches messages.
        pending = step;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, OnTimer);
        const uint32_t* chosen = chooser.Choose(owner.window, nullptr);
        // Killed here so that ticks cannot reach later tests.
        KillTimer(nullptr, timer);
        return chosen;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND popup = FindWindowW(L"WndFindHit", nullptr);
        // Until the popup exists, a tick does nothing and the next one tries again.
        if (popup && pending) {
            auto step = pending;
            // Cleared before the call, so ticks that come while the loop goes on run the step only
            // once.
            pending = nullptr;
            step(popup);
        }
    }

    // Static because the timer callback gets no object. The steps must therefore be lambdas
    // without captures, which is why the tests keep their results in statics.
    static inline void (*pending)(HWND popup) = nullptr;
    wlWindow owner;
    WndFindHit chooser;
};

TEST_F(WndFindHitTest, FewerThanTwoCandidatesNeedNoWindow)
{
    EXPECT_EQ(chooser.Choose(owner.window, nullptr), nullptr);
    Offer(1);
    EXPECT_EQ(chooser.Choose(owner.window, nullptr), kHits[0]);
    EXPECT_EQ(FindWindowW(L"WndFindHit", nullptr), nullptr);
}

TEST_F(WndFindHitTest, BelowTheLastRowTheWindowFollowsAndTheLastRowStaysCurrent)
{
    Offer(3);
    static RECT before, after;
    const uint32_t* chosen = ChooseWhileOpen([](HWND popup) {
        RECT client;
        GetClientRect(popup, &client);
        GetWindowRect(popup, &before);
        // A pointer 9 pixels below the client area is expected to move the window 10 pixels down
        // at the same height, with the click still choosing the last row.
        SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(5, client.bottom + 9));
        GetWindowRect(popup, &after);
        SendMessageW(popup, WM_LBUTTONDOWN, 0, 0);
    });
    EXPECT_EQ(chosen, kHits[2]);
    EXPECT_EQ(after.top - before.top, 10);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_TRUE(IsWindowEnabled(owner.window));
}

TEST_F(WndFindHitTest, EscapePutsThePointerBackAndChoosesNothing)
{
    Offer(2);
    const uint32_t* chosen = ChooseWhileOpen([](HWND popup) {
        SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(5, 1));
        // Moved away first, so the check below shows that Choose put the pointer back rather than
        // leaving it.
        SetCursorPos(20, 20);
        PostMessageW(popup, WM_KEYUP, VK_ESCAPE, 0);
    });
    EXPECT_EQ(chosen, nullptr);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 300);
}

TEST_F(WndFindHitTest, AQuitEndsTheChoiceAndIsPostedAgain)
{
    Offer(2);
    // Posted before Choose: its loop is expected to end with nothing chosen, leave the owner
    // enabled, and post the quit again with the same code 7, which the peek below finds.
    PostQuitMessage(7);
    EXPECT_EQ(chooser.Choose(owner.window, nullptr), nullptr);
    EXPECT_TRUE(chooser.IsDone());
    EXPECT_TRUE(IsWindowEnabled(owner.window));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(WndFindHitTest, TheRowUnderThePointerIsHighlightedUntilTheWindowGoes)
{
    Offer(3);
    std::vector<const uint32_t*> shown;
    chooser.highlight = [&shown](const uint32_t* hit) { shown.push_back(hit); };
    static int rowHeight;
    const uint32_t* chosen = ChooseWhileOpen([](HWND popup) {
        RECT client;
        GetClientRect(popup, &client);
        // Three rows share the client height, so y = 1 and y = 2 lie in the first row and
        // rowHeight + 1 lies in the second.
        rowHeight = client.bottom / 3;
        SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(5, 1));
        SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(6, 2));
        SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(5, rowHeight + 1));
        SendMessageW(popup, WM_LBUTTONDOWN, 0, 0);
    });
    EXPECT_EQ(chosen, kHits[1]);
    // A move within the row draws nothing again; the window going clears the highlight.
    EXPECT_EQ(shown, (std::vector<const uint32_t*>{kHits[0], kHits[1], nullptr}));
}

}  // namespace
