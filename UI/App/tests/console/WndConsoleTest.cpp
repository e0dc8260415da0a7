// The console line under Wine, driven through its edit field's real keys: points typed for a
// list (absolute, after '@', along an axis), single values and choice letters stored into the
// tool's records, text that is no number left alone, the numbered prompt, Space, Tab, and a
// point typed for a new object. And the keyboard shortcut list's window and what it paints.
#include "UI/testing/wine_gtest.h"

#include <memory>
#include <string>
#include <vector>

#include "UI/App/WndConsole.h"
#include "UI/App/WndHotKeys.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndPP_Params.h"
#include "core/kglFastMesh.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTMessage.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The application around the console: prompts go to the console as the program's do; beeps and
// frame commands are counted.
class ConsoleApp final : public kglApplication, public ToolInputHost, public ViewHost {
public:
    ConsoleApp() { kglSetApplication(this); }
    ~ConsoleApp() { kglSetApplication(nullptr); }
    void SetPrompt(const char16_t* text) override { console->SetPrompt(text, WndConsole::PlainPrompt(), nullptr, 0); }
    void SetConsolePrompt(const char16_t* text, kglMTParameter* param, uintptr_t control, int keep) override
    {
        console->SetPrompt(text, param, reinterpret_cast<HWND>(control), keep);
    }
    void Beep(uint32_t) override { beeps++; }
    void OnCommand(uint32_t command) override { commands.push_back(command); }
    kglModelingServer* GetModelingServer() override { return server; }

    WndConsole* console = nullptr;
    kglModelingServer* server = nullptr;
    int beeps = 0;
    std::vector<uint32_t> commands;
};

struct Console : ::testing::Test {
    void SetUp() override
    {
        app.console = &console;
        app.server = &server;
        server.activeTool = &tool;
        server.params = tool.params;
        server.paramCount = MTP_TYPE_COUNT;
        owner = CreateWindowW(L"static", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(console.Create(owner, nullptr, 400, 0, 400, 20, nullptr, GetModuleHandleW(nullptr)), nullptr);
        points.Append({1, 2, 3, 1});
        kglMTParameter& list = tool.params[MTP_POINT];
        list.isArray = 1;
        list.value = &points;
        list.currentIndex = 1;
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        server.activeTool = nullptr;
    }

    // The keys of the text into the edit field, over whatever it shows.
    void Keys(const char16_t* text)
    {
        for (; *text; text++)
            SendMessageW(console.edit, WM_CHAR, WPARAM(*text), 0);
    }
    void Enter(const char16_t* text)
    {
        SendMessageW(console.edit, EM_SETSEL, 0, -1);
        Keys(text);
        Keys(u"\r");
    }
    std::u16string EditText()
    {
        WCHAR text[256] = {};
        GetWindowTextW(console.edit, text, 256);
        return reinterpret_cast<const char16_t*>(text);
    }
    int Count(uint32_t code, intptr_t a) const
    {
        int n = 0;
        for (const kglTestTool::Message& m : tool.log)
            n += m.code == code && m.a == a;
        return n;
    }

    ConsoleApp app;
    ModelingServer server{app};
    WndPP_Params page{&server};
    WndConsole console{page};
    kglTestTool tool;
    kglFastMesh<kglVector4> points;
    HWND owner = nullptr;
};

void ExpectPoint(const kglVector4& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

TEST_F(Console, PointListTakesAxisOffsetsAtOffsetsAndPoints)
{
    kglMTParameter& list = tool.params[MTP_POINT];
    app.SetConsolePrompt(u"Point #", &list, 0, 0);
    EXPECT_TRUE(IsWindowVisible(console.edit));
    Enter(u"x\t5");  // Space would finish the list: Tab types the blank
    ASSERT_EQ(points.GetCount(), 2u);
    ExpectPoint(points[1], 6, 2, 3);
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(Count(MT_MSG_CHANGED, MTP_POINT), 1);
    EXPECT_EQ(Count(MT_MSG_INSERT_ITEM, MTP_POINT), 1);
    EXPECT_TRUE(app.commands.empty());

    list.currentIndex = 1;
    Enter(u"@1\t1\t0");
    ExpectPoint(points[1], 2, 3, 3);

    list.currentIndex = 0;
    Enter(u"4,5,6");
    ExpectPoint(points[0], 4, 5, 6);
    EXPECT_EQ(EditText(), u"4,5,6");  // still there, all of it selected for the next point
}

TEST_F(Console, ListPromptIsPaintedWithTheValueNumber)
{
    kglMTParameter& list = tool.params[MTP_POINT];
    list.currentIndex = 2;
    app.SetConsolePrompt(u"Point #", &list, 0, 0);
    UpdateWindow(console.window);
    EXPECT_EQ(console.PaintedPrompt(), u"Point #3:");

    HDC dc = GetDC(console.window);
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size;
    GetTextExtentPoint32W(dc, L"Point #3:", 9, &size);
    SelectObject(dc, font);
    ReleaseDC(console.window, dc);
    EXPECT_EQ(console.promptWidth, size.cx + 8);
    RECT field;
    GetWindowRect(console.edit, &field);
    MapWindowPoints(nullptr, console.window, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, console.promptWidth);  // the edit field starts after the prompt
}

TEST_F(Console, SingleValuesAreStoredAndTheToolIsTold)
{
    kglMTParameter& number = tool.params[MTP_DOUBLE];
    app.SetConsolePrompt(u"&Radius", &number, 0, 0);
    EXPECT_EQ(EditText(), u"2.5");
    Enter(u"1e-3");
    EXPECT_DOUBLE_EQ(tool.doubleValue, 0.001);
    EXPECT_EQ(Count(MT_MSG_CHANGED, MTP_DOUBLE), 1);

    kglMTParameter& choice = tool.params[MTP_CHOICE];
    const char16_t* texts[] = {u"&Open", u"&Closed", u"&Periodic"};
    choice.itemTexts = texts;
    choice.itemCount = 3;
    app.SetConsolePrompt(u"Shape", &choice, 0, 0);
    EXPECT_EQ(EditText(), u"C");
    Enter(u"p");
    EXPECT_EQ(tool.choice[0] + tool.choice[1], 0);
    EXPECT_EQ(tool.choice[2], 1);
}

TEST_F(Console, TextThatIsNoFiniteNumberCommitsNothing)
{
    kglMTParameter& number = tool.params[MTP_DOUBLE];
    app.SetConsolePrompt(u"Radius", &number, 0, 0);
    for (const char16_t* text : {u"abc", u"1e999", u"-"})
        Enter(text);
    EXPECT_DOUBLE_EQ(tool.doubleValue, 2.5);
    EXPECT_EQ(Count(MT_MSG_CHANGED, MTP_DOUBLE), 0);

    app.SetConsolePrompt(u"Point #", &tool.params[MTP_POINT], 0, 0);
    Enter(u"x");
    Enter(u"1\t1e400\t0");
    EXPECT_EQ(points.GetCount(), 1u);
    EXPECT_EQ(tool.params[MTP_POINT].currentIndex, 1);
}

TEST_F(Console, SpaceFinishesAListAndBeepsElsewhereTabTypesABlank)
{
    app.SetConsolePrompt(u"Radius", &tool.params[MTP_DOUBLE], 0, 0);
    SendMessageW(console.edit, EM_SETSEL, 0, -1);
    Keys(u"1\t2 ");
    EXPECT_EQ(EditText(), u"1 2");
    EXPECT_EQ(app.beeps, 1);
    EXPECT_TRUE(app.commands.empty());

    app.SetConsolePrompt(u"Point #", &tool.params[MTP_POINT], 0, 0);
    Keys(u" ");
    EXPECT_EQ(app.commands, std::vector<uint32_t>{kCommandToolFinished});
    EXPECT_EQ(app.beeps, 1);
}

TEST_F(Console, PointModePlacesTheNewObject)
{
    kglGroup placed;
    placed.matrix.Translate({9, 9, 9, 1});
    app.pendingObject = &placed;
    app.SetPrompt(u"Place it");
    EXPECT_EQ(EditText(), u"0 0 0");
    EXPECT_EQ(console.pointMode, 1);
    Enter(u"1\t2\t3");
    kglVector4 origin{0, 0, 0, 1};
    placed.matrix.TransformPointsInPlace(&origin, 1);
    ExpectPoint(origin, 1, 2, 3);
    EXPECT_EQ(app.pendingObject, nullptr);
    EXPECT_EQ(console.pointMode, 0);
    EXPECT_FALSE(console.plainPrompt);
    EXPECT_FALSE(IsWindowVisible(console.edit));
    EXPECT_EQ(Count(MT_MSG_CHANGED, -1), 1);
}

const char16_t* SheetText(uint32_t id)
{
    return id == 4000 ? u"Keyboard shortcuts" : id == 4001 ? u"General|" : u"";
}

// The pixels of the sheet painted into a white bitmap: what differs from white in a box.
class SheetPicture {
public:
    explicit SheetPicture(WndHotKeys& list)
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        const RECT all = {0, 0, kWidth, kHeight};
        list.OnPaint(dc, &all);
        GdiFlush();
    }
    ~SheetPicture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The rightmost column in x from left to right, y from top to bottom that holds ink; -1 none.
    int RightmostInk(int left, int right, int top, int bottom, bool green = false) const
    {
        int found = -1;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) {
                const uint32_t p = bits[y * kWidth + x] & 0xFFFFFF;
                const int red = int(p >> 16), grn = int((p >> 8) & 0xFF);
                if (p != 0xFFFFFF && (!green || grn > red + 40) && x > found)
                    found = x;
            }
        return found;
    }
    static constexpr int kWidth = 390, kHeight = 120;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

TEST(HotKeys, OpensAtTheTopLeftWithItsCaptionAndClosesAgain)
{
    kglSetTextLoader(SheetText);
    HWND owner = CreateWindowW(L"static", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    std::unique_ptr<WndHotKeys> list;
    ToggleHotKeys(list, owner);
    ASSERT_TRUE(list && list->window);
    EXPECT_EQ(list->entries.size(), 69u);
    EXPECT_EQ(std::u16string(list->entries[0].left.View()), u"General");
    WCHAR caption[64] = {};
    GetWindowTextW(list->window, caption, 64);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(caption)), u"Keyboard shortcuts");
    RECT r;
    GetWindowRect(list->window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 390);
    EXPECT_NE(list->boldFont, nullptr);
    ToggleHotKeys(list, owner);
    EXPECT_EQ(list->window, nullptr);
    DestroyWindow(owner);
    kglSetTextLoader(nullptr);
}

// A row paints its keys right-aligned before the "=" and its meaning after it, not what follows
// the second "|"; one "|" makes a heading; a text without "|" an empty heading that still takes
// its place.
TEST(HotKeys, PaintsRowsAndHeadings)
{
    HWND owner = CreateWindowW(L"static", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    std::unique_ptr<WndHotKeys> list;
    ToggleHotKeys(list, owner);
    ASSERT_TRUE(list && list->window);
    list->entries = {HotKeyEntry::Split(u"A|B|CCCCCC"), HotKeyEntry::Split(u"H|I"), HotKeyEntry::Split(u"none"),
                     HotKeyEntry::Split(u"D|E|")};
    const SheetPicture sheet(*list);

    const int keys = sheet.RightmostInk(2, 200, 10, 23);
    EXPECT_GT(keys, 185);  // right-aligned to x = 200
    EXPECT_GE(sheet.RightmostInk(200, 225, 10, 23), 205);  // "="
    const int meaning = sheet.RightmostInk(225, 388, 10, 23);
    EXPECT_GT(meaning, 225);
    EXPECT_LT(meaning, 240);  // "B" alone
    EXPECT_GE(sheet.RightmostInk(200, 225, 30, 43, true), 205);  // the green heading "H", 8 lower
    EXPECT_EQ(sheet.RightmostInk(0, 388, 44, 66), -1);  // the empty heading paints nothing
    EXPECT_GT(sheet.RightmostInk(2, 200, 66, 79), 185);   // but the row after it is 12 + 8 lower
    DestroyWindow(list->window);
    DestroyWindow(owner);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
