// The parameter controls under Wine on a page built for the logging test tool: characters and
// keys posted to the focused field, mouse moves on the slider, button clicks, and the dialogs'
// answers through their seams.
#include <cmath>
#include <stdexcept>

#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTMessage.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Text loader installed by SetUp. It maps the page's string ids to these texts and returns null
// for any other id.
const char16_t* ControlTexts(uint32_t id)
{
    switch (id) {
    case 1305: return u"viewsTestPageMark";
    case 1391: return u"Browse...";
    case 1393: return u"Choose...";
    default: return nullptr;
    }
}

std::string ShownText(HWND window)
{
    // Reads at most 255 characters plus the terminator, so a longer text comes back cut short. It
    // is then narrowed with wlTestNarrow so the tests can compare it against plain strings.
    WCHAR buffer[256];
    GetWindowTextW(window, buffer, 256);
    return wlTestNarrow(buffer);
}

// A page 416 pixels wide (controls 400) over the test tool's parameters, one of every type.
struct Controls : ::testing::Test {
    // Sets up the page at the same 416 by 2000 size as the host. The loader is installed before
    // the windows exist, and the host is brought to the front so that GetFocus, which Type and Key
    // post to, answers for this thread.
    void SetUp() override
    {
        kglSetTextLoader(ControlTexts);
        ASSERT_TRUE(ViewsRegisterCaptionBox());
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 416, 2000, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        SetWindowPos(page.window, nullptr, 0, 0, 416, 2000, SWP_NOZORDER);
        SetForegroundWindow(host.window);
        // Bounds the double parameter from above at 10 with its starting value at 1. The clamping
        // tests below depend on both numbers.
        kglMTParameter& number = tool.params[MTP_DOUBLE];
        number.lowerOn = number.upperOn = 1;
        number.upper = 10;
        tool.doubleValue = 1;
    }
    // Undoes SetUp in reverse order. The drain consumes any messages still posted, so none of them
    // can reach the next test.
    void TearDown() override
    {
        DestroyWindow(host.window);
        wlTestDrain();
        kglSetTextLoader(nullptr);
    }
    // Points the server at the tool and builds the controls from its parameters. Tests must change
    // tool.params before this call, because the controls read them here. The log is cleared
    // afterwards so Sent sees only what the test's own actions caused.
    void Build()
    {
        server.activeTool = &tool;
        server.activeToolId = tool.toolId;
        server.params = tool.params;
        server.paramCount = MTP_TYPE_COUNT;
        RECT client;
        GetClientRect(page.window, &client);
        page.BuildControls(client);
        tool.log.clear();
    }
    template <class T>
    T& Control(int index)
    {
        // Returns the first control for the parameter index. A control of another type makes the
        // reference dynamic_cast throw std::bad_cast, and no match at all throws runtime_error.
        for (WndParam* c : page.controls)
            if (c->paramIndex == index)
                return dynamic_cast<T&>(*c);
        throw std::runtime_error("no control");
    }
    void Type(const char* chars)
    {
        // Posts each character as WM_CHAR to whatever has focus, so focus must already be set.
        // "\r" acts as Enter, "\b" as backspace and "\t" as Tab. Draining once at the end handles
        // them in order.
        for (; *chars; chars++)
            PostMessageW(GetFocus(), WM_CHAR, WPARAM(*chars), 1);
        wlTestDrain();
    }
    void Key(WPARAM key)
    {
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        wlTestDrain();
    }
    // The messages the tool got with the code, by their first argument.
    std::vector<intptr_t> Sent(uint32_t code) const
    {
        // Keeps log order and duplicates, so two changes to one parameter give two entries.
        std::vector<intptr_t> a;
        for (const kglTestTool::Message& m : tool.log)
            if (m.code == code)
                a.push_back(m.a);
        return a;
    }

    // Members are built in declaration order: server takes app and page takes server, so this
    // order must be kept.
    ViewsTestApp app;
    ViewsTestHost host;
    kglTestTool tool;
    ModelingServer server{app};
    WndPP_Params page{&server};
};

using Numbers = Controls;

TEST_F(Numbers, TypedValuesCommitOnlyWhenTheyMoveAndParse)
{
    Build();
    auto& control = Control<WndParam_Float>(MTP_DOUBLE);
    // The starting value 1 is shown with three decimals.
    EXPECT_EQ(ShownText(control.valueEdit), "1.000");
    SetFocus(control.valueEdit);
    // Focusing the value edit reports 0 to the app's shortcuts.
    EXPECT_EQ(app.shortcuts, std::vector<int>{0});

    // A value that differs from 1 only beyond the shown digits commits nothing, and the edit
    // returns to "1.000".
    Type("1.00000001\r");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
    EXPECT_EQ(ShownText(control.valueEdit), "1.000");

    // The 'x' is refused as it is typed, so only the digits reach the field.
    Type("1x2");
    EXPECT_EQ(ShownText(control.valueEdit), "12");
    // Past the upper bound: held there with one beep, and the tool hears once.
    Type("\b\b2e3\r");
    EXPECT_EQ(tool.doubleValue, 10);
    EXPECT_EQ(app.beeps, 1);
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_DOUBLE});
    EXPECT_EQ(ShownText(control.valueEdit), "10.000");
    EXPECT_EQ(app.edited, 1);
    EXPECT_EQ(app.modified, 1);
    EXPECT_EQ(app.redraws, 1);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_DOUBLE);
    EXPECT_EQ(app.macros[0].toolId, tool.toolId);
    EXPECT_EQ(app.macros[0].index, MTP_DOUBLE);
    EXPECT_EQ(app.macros[0].value, 10);

    // Overflowing text, and text pasted in that is no number, commit nothing.
    tool.log.clear();
    // 1e999 overflows a double. The edit is reset to the last shown value.
    Type("1e999\r");
    EXPECT_EQ(ShownText(control.valueEdit), "10.000");
    // SetWindowTextW bypasses the typing filter, so the text itself must be refused when Enter is
    // pressed.
    SetWindowTextW(control.valueEdit, L"nan");
    Type("\r");
    SetWindowTextW(control.valueEdit, L"inf");
    Type("\r");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
    EXPECT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(tool.doubleValue, 10);
    EXPECT_EQ(ShownText(control.valueEdit), "10.000");
}

TEST_F(Numbers, ArrowsStepByTheLargeStep)
{
    tool.doubleValue = 2.5;
    Build();
    auto& control = Control<WndParam_Float>(MTP_DOUBLE);
    SetFocus(control.valueEdit);
    // Each arrow press moves the value by 1: 2.5 goes down to 1.5, then two presses up give 3.5.
    Key(VK_DOWN);
    EXPECT_EQ(tool.doubleValue, 1.5);
    EXPECT_EQ(ShownText(control.valueEdit), "1.500");
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_DOUBLE});
    EXPECT_EQ(app.fullRedraws, 1);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(tool.doubleValue, 3.5);
}

TEST_F(Numbers, SliderDragTellsTheToolAsItGoes)
{
    tool.doubleValue = 5;
    Build();
    auto& control = Control<WndParam_Float>(MTP_DOUBLE);
    wlTestDib dib(400, 40);
    // Paints the slider into a 400 by 40 bitmap first, since the test then reads the knob's
    // rectangle to aim the press.
    SendMessageW(control.slider.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    const wlRect& knob = control.slider.knob;
    // Pressing on the knob's centre sends one COPY_MATRIX and moves focus to the value edit.
    PostMessageW(control.slider.window, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2));
    wlTestDrain();
    EXPECT_EQ(Sent(MT_MSG_COPY_MATRIX), std::vector<intptr_t>{MTP_DOUBLE});
    EXPECT_EQ(GetFocus(), control.valueEdit);

    // The cursor is moved 20 pixels right of the screen's middle. The value must rise above 5, and
    // the tool hears CHANGING but not CHANGED while the button is still down.
    POINT middle = {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    SetCursorPos(middle.x + 20, middle.y);
    wlTestDrain();
    EXPECT_GT(tool.doubleValue, 5);
    EXPECT_EQ(Sent(MT_MSG_CHANGING), std::vector<intptr_t>{MTP_DOUBLE});
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());

    // Only the release sends CHANGED and brings the shown value level with the tool's.
    PostMessageW(control.slider.window, WM_LBUTTONUP, 0, 0);
    wlTestDrain();
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_DOUBLE});
    EXPECT_EQ(control.lastShown, tool.doubleValue);
    ASSERT_EQ(app.macros.size(), 2u);  // the move and the release
    EXPECT_EQ(app.macros[1].value, tool.doubleValue);
}

TEST_F(Numbers, AlternateBoundsStayInsideEachOtherAndTheHardBounds)
{
    kglMTParameter& number = tool.params[MTP_DOUBLE];
    // Turns on both alternate bounds, with the alternate upper one at 5.
    number.altLowerOn = number.altUpperOn = 1;
    number.altUpper = 5;
    Build();
    auto& control = Control<WndParam_Float>(MTP_DOUBLE);
    ASSERT_NE(control.lowerEdit, nullptr);
    SetFocus(control.lowerEdit);
    // 7 is held at the alternate upper bound of 5, and -3 at the hard lower bound of 0. Editing
    // these bounds sends the tool no change.
    Type("7\r");
    EXPECT_EQ(number.altLower, 5);
    EXPECT_EQ(ShownText(control.lowerEdit), "5.000");
    Type("-3\r");
    EXPECT_EQ(number.altLower, 0);
    EXPECT_EQ(ShownText(control.lowerEdit), "0");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
}

TEST_F(Numbers, IntsReadTheWholeNumber)
{
    Build();
    auto& control = Control<WndParam_Int>(MTP_INT);
    SetFocus(control.valueEdit);
    // Only the whole part is read, so 4.7 commits 4. The macro records it under item.
    Type("4.7\r");
    EXPECT_EQ(tool.intValue, 4);
    EXPECT_EQ(ShownText(control.valueEdit), "4");
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_INT});
    EXPECT_EQ(app.fullRedraws, 1);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_INT);
    EXPECT_EQ(app.macros[0].item, 4);
}

// The edits from the right, each a quarter (ints: a sixth) of the width.
TEST_F(Numbers, EditsAndSliderShareTheWidth)
{
    // Turning on both alternate bounds gives each number control three edits.
    for (int type : {MTP_DOUBLE, MTP_INT}) {
        tool.params[type].altLowerOn = tool.params[type].altUpperOn = 1;
    }
    SetWindowPos(page.window, nullptr, 0, 0, 416, 2000, SWP_NOZORDER);
    Build();
    auto& real = Control<WndParam_Float>(MTP_DOUBLE);
    // 416 wide less the page's margins leaves 400. Each edit is a quarter, 100 pixels, set from
    // the right with 2-pixel gaps: 300–400, 198–298, 96–196. The slider takes the 94 pixels left
    // over.
    EXPECT_EQ(RectIn(real.window, page.window).Width(), 400);
    auto span = [&](HWND edit) { wlRect r = RectIn(edit, real.window); return std::pair(r.left, r.right); };
    EXPECT_EQ(span(real.upperEdit), std::pair(300, 400));
    EXPECT_EQ(span(real.lowerEdit), std::pair(198, 298));
    EXPECT_EQ(span(real.valueEdit), std::pair(96, 196));
    EXPECT_EQ(RectIn(real.slider.window, real.window).Width(), 94);

    // An int 600 wide keeps 100-pixel edits in the same places from the right.
    auto& whole = Control<WndParam_Int>(MTP_INT);
    // Resizing the control alone lays it out again. A sixth of 600 is 100 again, so the edits keep
    // their 100-pixel widths counted from the right edge.
    SetWindowPos(whole.window, nullptr, 0, 0, 600, whole.height, SWP_NOZORDER | SWP_NOMOVE);
    wlRect upper = RectIn(whole.upperEdit, whole.window), value = RectIn(whole.valueEdit, whole.window);
    EXPECT_EQ(std::pair(upper.left, upper.right), std::pair(500, 600));
    EXPECT_EQ(std::pair(value.left, value.right), std::pair(296, 396));
}

TEST_F(Numbers, ReadOnlyShowsOneEditOverTheWidth)
{
    // With the no-slider flag, the alternate lower bound is ignored as well, and the value edit is
    // made read-only across the full 400 pixels.
    tool.params[MTP_DOUBLE].flags |= MTP_FLAG_NO_SLIDER;
    tool.params[MTP_DOUBLE].altLowerOn = 1;
    Build();
    auto& control = Control<WndParam_Float>(MTP_DOUBLE);
    EXPECT_EQ(control.slider.window, nullptr);
    EXPECT_EQ(control.lowerEdit, nullptr);
    EXPECT_EQ(RectIn(control.valueEdit, control.window).Width(), 400);
    EXPECT_TRUE(GetWindowLongW(control.valueEdit, GWL_STYLE) & ES_READONLY);
}

using Choices = Controls;

TEST_F(Choices, MutexArrowsChooseTheNextShownItem)
{
    // State 2 hides the third item, so two rows of font height plus 4 make the control's height.
    int32_t states[3] = {1, 1, 2};
    tool.params[MTP_CHOICE].itemStates = states;
    tool.choice[0] = 1;
    tool.choice[1] = 0;
    Build();
    auto& control = Control<WndParam_Mutex>(MTP_CHOICE);
    TEXTMETRICW metrics = WndParam::FontMetrics(page.font);
    EXPECT_EQ(control.height, 2 * (metrics.tmHeight + 4));
    EXPECT_FALSE(IsWindowVisible(control.buttons[2]));

    SetFocus(control.buttons[0]);
    tool.log.clear();
    // Down moves focus to the next shown button and makes it the only chosen item, with one
    // CHANGED and one macro recording item 1.
    Key(VK_DOWN);
    EXPECT_EQ(GetFocus(), control.buttons[1]);
    EXPECT_EQ(std::vector<int32_t>(tool.choice, tool.choice + 3), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_CHOICE});
    EXPECT_EQ(SendMessageW(control.buttons[1], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(control.buttons[0], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_MUTEX);
    EXPECT_EQ(app.macros[0].item, 1);
}

TEST_F(Choices, FlagsTakeTheClickedBoxesState)
{
    Build();
    auto& control = Control<WndParam_Flags>(MTP_FLAGS);
    // BM_CLICK toggles the box, and the tool's flag takes the box's new state. Here box 1 turns on
    // and box 0 turns off, each sending CHANGED. The first macro records the clicked index.
    PostMessageW(control.buttons[1], BM_CLICK, 0, 0);
    wlTestDrain();
    EXPECT_EQ(std::vector<int32_t>(tool.flags, tool.flags + 3), (std::vector<int32_t>{1, 1, 1}));
    PostMessageW(control.buttons[0], BM_CLICK, 0, 0);
    wlTestDrain();
    EXPECT_EQ(std::vector<int32_t>(tool.flags, tool.flags + 3), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(Sent(MT_MSG_CHANGED), (std::vector<intptr_t>{MTP_FLAGS, MTP_FLAGS}));
    ASSERT_EQ(app.macros.size(), 2u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_FLAGS);
    EXPECT_EQ(app.macros[0].item, 1);
}

TEST_F(Choices, ButtonTellsTheTool)
{
    Build();
    // The button shows the parameter's text. A click sends CHANGED, a full redraw, an edit mark
    // and one macro.
    auto& control = Control<WndParam_Button>(MTP_BUTTON);
    EXPECT_EQ(ShownText(control.button), "Button");
    PostMessageW(control.button, BM_CLICK, 0, 0);
    wlTestDrain();
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_BUTTON});
    EXPECT_EQ(app.fullRedraws, 1);
    EXPECT_EQ(app.edited, 1);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_BUTTON);
}

TEST_F(Choices, DropDownWithNothingSelectedReportsNoItem)
{
    tool.params[MTP_LIST].singleChoice = 1;
    Build();
    auto& control = Control<WndParam_List>(MTP_LIST);
    // With nothing selected, enabling sync sends one LIST_CHANGED whose second argument is -1.
    control.EnableSync(1);
    ASSERT_EQ(Sent(MT_MSG_LIST_CHANGED).size(), 1u);
    EXPECT_EQ(tool.log.back().b, -1);
    EXPECT_EQ(SendMessageW(control.window, WM_PARAM_GET_CHOICE, 0, 0), 0);

    // The user's choice becomes the list's one selected string.
    SendMessageW(control.window, WM_PARAM_SHOW_CHOICE, 1, 0);
    EXPECT_EQ(SendMessageW(control.window, WM_PARAM_GET_CHOICE, 0, 0), 1);
    SetFocus(control.list);
    // Up from the shown choice selects item 0 alone in the tool's list and reports 0.
    Key(VK_UP);
    EXPECT_EQ(tool.list.IsSelected(0), 1);
    EXPECT_EQ(tool.list.IsSelected(1), 0);
    EXPECT_EQ(tool.log.back().code, MT_MSG_LIST_CHANGED);
    EXPECT_EQ(tool.log.back().b, 0);
}

TEST_F(Choices, ListBoxSelectionFollowsTheMarks)
{
    // The tool's mark on item 1 becomes the list box's only selection among its two strings.
    tool.list.SetSelected(1, 1);
    Build();
    auto& control = Control<WndParam_List>(MTP_LIST);
    EXPECT_EQ(SendMessageW(control.list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_GT(SendMessageW(control.list, LB_GETSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageW(control.list, LB_GETSEL, 0, 0), 0);
}

COLORREF chosenColour;
// Stands in for the colour dialog. It keeps the colour it was offered and answers orange,
// returning TRUE as if the user pressed OK.
BOOL WINAPI ChooseOrange(CHOOSECOLORW* request)
{
    chosenColour = request->rgbResult;
    request->rgbResult = RGB(255, 128, 0);
    return TRUE;
}

TEST_F(Choices, ColourFromTheDialog)
{
    // The hook is restored only after the drain, so the click reaches ChooseOrange.
    auto* saved = WndParam_Color::chooseColorDialog;
    WndParam_Color::chooseColorDialog = ChooseOrange;
    Build();
    auto& control = Control<WndParam_Color>(MTP_COLOR);
    PostMessageW(control.chooseButton, BM_CLICK, 0, 0);
    wlTestDrain();
    WndParam_Color::chooseColorDialog = saved;
    EXPECT_EQ(chosenColour, RGB(255, 127, 63));  // the value (1, 0.5, 0.25) as bytes
    // 128/255 gives about 0.50196 for y. Alpha keeps its value of 1, since the dialog answers only
    // in RGB.
    EXPECT_NEAR(tool.color.x, 1, 1e-5);
    EXPECT_NEAR(tool.color.y, 0.50196, 1e-5);
    EXPECT_NEAR(tool.color.z, 0, 1e-5);
    EXPECT_EQ(tool.color.w, 1);
    EXPECT_EQ(control.box.ColorRef(), RGB(255, 128, 0));
    // The app's main window is told 0 and then 1 while the dialog is up.
    EXPECT_EQ(app.mainWindows, (std::vector<int>{0, 1}));
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_COLOR});
}

TEST(ColorBox, ShowsItsColourHeldInRange)
{
    ViewsTestHost host;
    ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 100, 100, nullptr, wlTestModule()));
    WndColorBox box;
    ASSERT_TRUE(box.Create(host.window, nullptr, 0, 0, 40, 20, nullptr, wlTestModule()));
    // NaN becomes 0, 2 is held at 255 and -1 at 0. Alpha is kept unclamped at 0.5.
    const double colour[4] = {std::nan(""), 2, -1, 0.5};
    box.SetColor(colour, 1);
    EXPECT_EQ(box.ColorRef(), RGB(0, 255, 0));
    EXPECT_EQ(box.color[3], 0.5);
    RECT client;
    GetClientRect(box.window, &client);
    wlTestDib dib(client.right, client.bottom);
    SendMessageW(box.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    // Every pixel of the client area is painted in the colour.
    EXPECT_EQ(dib.Count(0x00FF00), client.right * client.bottom);
    DestroyWindow(host.window);
}

using Texts_ = Controls;

const WCHAR* browsedPath;
// Stands in for the file dialog. It copies browsedPath into the request's buffer, cut to nMaxFile
// characters including the terminator.
BOOL WINAPI ChooseFile(OPENFILENAMEW* request)
{
    lstrcpynW(request->lpstrFile, browsedPath, int(request->nMaxFile));
    return TRUE;
}

TEST_F(Texts_, BrowsedFileKeepsOnlyWhatFollowsTheFolder)
{
    auto* saved = WndParam_File::openFileDialog;
    WndParam_File::openFileDialog = ChooseFile;
    tool.params[MTP_FILE].initialFolder = u"Z:\\tex\\";
    Build();
    auto& control = Control<WndParam_File>(MTP_FILE);
    // The folder prefix matches regardless of case, so only the file name is kept.
    browsedPath = L"z:\\TEX\\wood.png";
    PostMessageW(control.browseButton, BM_CLICK, 0, 0);
    wlTestDrain();
    EXPECT_EQ(tool.file.ToUtf8(), "wood.png");
    EXPECT_EQ(ShownText(control.edit), "wood.png");
    // A path outside the folder is kept whole. Each browse sends CHANGED, but no macro.
    browsedPath = L"Z:\\maps\\wood.png";
    PostMessageW(control.browseButton, BM_CLICK, 0, 0);
    wlTestDrain();
    WndParam_File::openFileDialog = saved;
    EXPECT_EQ(tool.file.ToUtf8(), "Z:\\maps\\wood.png");
    EXPECT_EQ(Sent(MT_MSG_CHANGED), (std::vector<intptr_t>{MTP_FILE, MTP_FILE}));
    EXPECT_TRUE(app.macros.empty());  // a browsed file is no typed one
}

TEST_F(Texts_, StringCommitsWhenLeftAndChanged)
{
    tool.text.Empty();
    Build();
    auto& control = Control<WndParam_String>(MTP_STRING);
    // No text held yet: even an empty field is taken the first time.
    SetFocus(control.edit);
    // With no text held, the first Enter commits even an empty field. The second Enter commits
    // nothing, since the text has not changed.
    Type("\r");
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_STRING});
    Type("\r");
    EXPECT_EQ(Sent(MT_MSG_CHANGED).size(), 1u);
    // Tab leaves the field, which commits the new text and reports 1 to the app's shortcuts.
    Type("Oak 2\t");
    EXPECT_EQ(tool.text.ToUtf8(), "Oak 2");
    EXPECT_EQ(Sent(MT_MSG_CHANGED).size(), 2u);
    ASSERT_EQ(app.macros.size(), 2u);
    EXPECT_EQ(app.macros[1].code, PARAM_MACRO_STRING);
    EXPECT_EQ(app.shortcuts.back(), 1);
}

}  // namespace
