// The tool page with a tool under Wine: what a start sends the tool, the input loop over real
// controls (their input ended by posted messages, keys through the page's accelerator tables),
// picks from the views and a tool ended from inside the loop.
#include "UI/Views/WndPP_Params.h"

#include <functional>
#include <string>
#include <vector>

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "core/kglString.h"
#include "scene/history/ModelingServer.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The texts the page asks for: 1304 is the host's caption with no tool, 1322 and 1344 are the
// caption and text of the box a refused start shows, and any other id gives an empty string.
const char16_t* TestText(uint32_t id)
{
    switch (id) {
    case 1304: return u"No tool";
    case 1322: return u"Ordalis";
    case 1344: return u"The tool cannot start here.";
    default: return u"";
    }
}

// The application around the page: it pumps, counts undo steps, frame commands and macro lines,
// and shows a prompt by handing it to the test (which ends the input, presses keys...).
class ToolPageApp final : public wlApp, public kglApplication, public ToolInputHost {
public:
    // The document becomes the world whose history receives started tools; the application and
    // text loader are installed here and removed in reverse order in the destructor.
    ToolPageApp()
    {
        world = &document;
        kglSetApplication(this);
        kglSetTextLoader(TestText);
    }
    ~ToolPageApp() override
    {
        kglSetTextLoader(nullptr);
        kglSetApplication(nullptr);
    }

    // Records each box as "text / caption" and answers IDOK so no dialog blocks the test.
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override
    {
        boxes.push_back(kglUtf16ToUtf8(text) + " / " + kglUtf16ToUtf8(caption));
        return IDOK;
    }
    // Called while an input waits; a null text is ignored, otherwise the text is recorded and
    // onPrompt receives the parameter and its control's window so a test can act from inside the
    // input loop.
    void SetConsolePrompt(const char16_t* text, kglMTParameter* param, uintptr_t control, int keep) override
    {
        if (!text)
            return;
        prompts.push_back(kglUtf16ToUtf8(text));
        if (onPrompt)
            onPrompt(param, reinterpret_cast<HWND>(control));
    }
    // Every command is recorded; the finish command also makes the server end the waiting input,
    // and server is null until the fixture's SetUp sets it.
    void OnCommand(uint32_t command) override
    {
        commands.push_back(command);
        // The frame's finish command: the server ends the input that waits.
        if (command == kCommandToolFinished && server)
            server->RunFinishCommand();
    }
    void EnableShortcuts(int on) override { shortcuts.push_back(on); }
    // The page must be set before any edit, as SetUp does.
    void MarkParamEdited() override { page->undoPending = true; }
    // Returns the running count, so undoSteps says how many steps a test produced.
    int PushUndo() override { return ++undoSteps; }
    void StartEditTool() override { editToolStarts++; }
    wlApp* MessagePump() override { return this; }
    void WriteMacro(const ParamMacroEvent& event) override { macros.push_back(event.code); }
    void SuspendMacro(int flag) override { suspensions.push_back(flag); }
    void InputLoopEnded() override { loopEnds++; }
    // Only the tool whose id matches buttonTool gets a tool bar button; every other id gets 0.
    uintptr_t ToolButton(int32_t toolId) override { return toolId == buttonTool ? uintptr_t(button) : 0; }

    kglWorld document;
    ModelingServer* server = nullptr;
    WndPP_Params* page = nullptr;
    std::function<void(kglMTParameter* param, HWND control)> onPrompt;
    std::vector<std::string> boxes;
    std::vector<std::string> prompts;
    std::vector<uint32_t> commands;
    std::vector<int> shortcuts;
    std::vector<int> macros;
    std::vector<int> suspensions;
    int undoSteps = 0;
    int editToolStarts = 0;
    int loopEnds = 0;
    HWND button = nullptr;  // the tool bar button of the tool of id buttonTool
    int32_t buttonTool = -1;
};

// Runs the test's code (with the wParam) when it gets WM_APP: a message handled inside the
// input loop.
class NestedCall : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsNestedCall"; }
    // WM_APP runs the test's callback with its wParam, then falls through to default processing
    // like any other message.
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_APP && run)
            run(wParam);
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    std::function<void(WPARAM)> run;
};

// Keys as the user presses them, through the application's accelerator tables.
void PressKey(HWND target, UINT key, UINT modifier)
{
    // The keyboard state marks the modifier as held (high bit 0x80) so accelerator translation
    // sees Ctrl or Alt; Alt keys go as WM_SYSKEYDOWN with bit 29 set, as Windows sends them. The
    // key is posted so the loop that pumps handles it.
    BYTE keys[256] = {};
    if (modifier)
        keys[modifier] = 0x80;
    SetKeyboardState(keys);
    PostMessageW(target, modifier == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN, key, modifier == VK_MENU ? 1 << 29 : 0);
}

void ReleaseKeys()
{
    // Clears every key so a modifier held by one test cannot reach the next.
    BYTE keys[256] = {};
    SetKeyboardState(keys);
}

struct ToolPage : ::testing::Test {
    // The test leaf kinds are registered once for the suite, before any tool or leaf of
    // kglTestKind is made.
    static void SetUpTestSuite() { kglInitTestLeafKinds(); }

    // The application learns the page and server before any window exists; the host is 300 by 600
    // and tool 9000 is ready for each test.
    void SetUp() override
    {
        app.page = &page;
        app.server = &server;
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 300, 600, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        SetWindowPos(page.window, nullptr, 0, 0, 300, 600, SWP_NOZORDER);
        tool = NewTool(9000);
    }
    // The tool is ended before its windows go, keys are released and queued messages drained so
    // nothing posted reaches the next test; then every made tool not in the history is released,
    // since the world releases those in it.
    void TearDown() override
    {
        page.EndTool();
        DestroyWindow(host.window);
        ReleaseKeys();
        wlTestDrain();
        // The tools that went into the history are the world's to release.
        for (kglTestTool* made : tools) {
            bool kept = false;
            for (kglModelingTool* t : app.document.history)
                kept = kept || t == made;
            if (!kept)
                made->Release();
        }
    }

    // Every tool made goes into tools, so TearDown can release each one the history does not hold.
    kglTestTool* NewTool(int id)
    {
        tools.push_back(new kglTestTool(id, kglTestKind));
        return tools.back();
    }

    // Parameters 0-4: a point, a hidden double, an int and a string, and a pick; 0, 1, 3 and 4
    // need input.
    void SetUpInputs()
    {
        const struct {
            int type;
            uint32_t flags;
            void* value;
        } rows[] = {{MTP_POINT, MTP_FLAG_INPUT, &tool->point},
                    {MTP_DOUBLE, MTP_FLAG_INPUT | MTP_FLAG_HIDDEN, &tool->doubleValue},
                    {MTP_INT, 0, &tool->intValue},
                    {MTP_STRING, MTP_FLAG_INPUT, &tool->text},
                    {MTP_PICK, MTP_FLAG_INPUT, nullptr}};
        // Row i becomes parameter i, so parameter 2, the int without MTP_FLAG_INPUT, is never
        // asked.
        for (int i = 0; i < 5; i++) {
            tool->params[i].type = rows[i].type;
            tool->params[i].flags = rows[i].flags;
            tool->params[i].value = rows[i].value;
        }
    }

    // Each asked parameter's index; its input ends as soon as it is asked.
    void AnswerEveryInput()
    {
        // The parameter's index comes from its offset in the tool's array; posting
        // WM_PARAM_INPUT_DONE to its control ends that input as soon as the loop pumps.
        app.onPrompt = [this](kglMTParameter* param, HWND control) {
            asked.push_back(int(param - tool->params));
            PostMessageW(control, WM_PARAM_INPUT_DONE, 0, 0);
        };
    }

    // The codes the tool received among those of a start.
    std::vector<uint32_t> StartCodes() const
    {
        // Keeps the tool's log in order, repeats included, but only the codes listed here.
        std::vector<uint32_t> codes;
        for (const auto& m : tool->log)
            for (uint32_t code : {1, 3, 4, 5, 32, 58, 86, 87, 88})
                if (m.code == code)
                    codes.push_back(code);
        return codes;
    }

    std::string ParentText()
    {
        WCHAR text[64] = {};
        GetWindowTextW(host.window, text, 64);
        return wlTestNarrow(text);
    }

    // Declaration order builds the app before the server that takes it and the server before the
    // page.
    ToolPageApp app;
    ModelingServer server{app};
    ViewsTestHost host;
    WndPP_Params page{&server};
    kglTestTool* tool = nullptr;
    std::vector<kglTestTool*> tools;
    std::vector<int> asked;
};

// Only the double is marked for input, so it alone is asked; the whole start counts as one undo
// step, the tool enters the history and names the host, and shortcuts go off for the loop and on
// again after it.
TEST_F(ToolPage, ANewToolIsAttachedAskedAndKept)
{
    tool->params[MTP_DOUBLE].flags = MTP_FLAG_INPUT;
    AnswerEveryInput();
    // What the tool's attach changes in the document is one undo step of the start.
    tool->onMessage = [this](kglTestTool&, uint32_t code) {
        if (code == MT_MSG_ATTACH)
            app.changed = 1;
    };
    EXPECT_EQ(page.StartTool(tool, 0), 1);
    // The order of codes a new tool receives: 32 comes twice, and 3, 87 and 88 appear here but not
    // for a tool that already has a result.
    EXPECT_EQ(StartCodes(), (std::vector<uint32_t>{32, 5, 58, 3, 1, 32, 86, 87, 88}));
    EXPECT_EQ(app.undoSteps, 1);
    EXPECT_EQ(asked, std::vector<int>{MTP_DOUBLE});
    EXPECT_EQ(server.activeTool, tool);
    EXPECT_EQ(server.activeToolId, 9000);
    EXPECT_EQ(page.controls.GetCount(), uint32_t(MTP_TYPE_COUNT));
    ASSERT_EQ(app.document.history.GetCount(), 1u);
    EXPECT_EQ(app.document.history[0], tool);
    EXPECT_EQ(ParentText(), "Test tool");
    EXPECT_FALSE(page.IsInInputLoop());
    EXPECT_EQ(app.shortcuts, (std::vector<int>{0, 1}));
    EXPECT_EQ(app.loopEnds, 1);
}

// The tool bar button returned for tool 9000 shows checked, and as its group's shown member, while
// the tool runs, and unchecked once EndTool has run.
TEST_F(ToolPage, TheRunningToolsButtonShowsPressedUntilTheToolEnds)
{
    WNDCLASSW known;
    ASSERT_TRUE(GetClassInfoW(wlTestModule(), L"WL_Button", &known) || wlRegisterButtonClass(wlTestModule()));
    HWND group = CreateWindowExW(0, L"WL_Button", L"", WS_CHILD, 0, 0, 40, 40, host.window, nullptr, wlTestModule(), nullptr);
    HWND member = CreateWindowExW(0, L"WL_Button", L"", WS_CHILD, 0, 0, 40, 40, host.window, nullptr, wlTestModule(), nullptr);
    ASSERT_TRUE(group && member);
    // The member joins the group so that the group's shown member can be checked.
    SendMessageW(group, wlBtnAddMember, WPARAM(member), 0);
    app.button = member;
    app.buttonTool = 9000;
    AnswerEveryInput();
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(SendMessageW(member, wlBtnGetChecked, 0, 0), 1);
    EXPECT_EQ(HWND(SendMessageW(member, wlBtnGetShownMember, 0, 0)), member);
    page.EndTool();
    EXPECT_EQ(SendMessageW(member, wlBtnGetChecked, 0, 0), 0);
    app.button = nullptr;
    DestroyWindow(member);
    DestroyWindow(group);
}

// A tool with a result skips 3, 87 and 88 from a new start: nothing is asked, no loop ends and the
// history stays empty.
TEST_F(ToolPage, AToolFromTheHistoryOnlyShowsItsControls)
{
    tool->params[MTP_DOUBLE].flags = MTP_FLAG_INPUT;
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    AnswerEveryInput();
    EXPECT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(StartCodes(), (std::vector<uint32_t>{32, 5, 58, 1, 32, 86}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(app.loopEnds, 0);
    EXPECT_EQ(page.controls.GetCount(), uint32_t(MTP_TYPE_COUNT));
    EXPECT_TRUE(app.document.history.GetCount() == 0);
    // Appended only after the checks, so the world releases it and TearDown does not.
    app.document.history.Append(tool);  // the world releases it
}

// Both a 0 and a -1 answer to the attach refuse the start: StartTool returns 0, no controls stay,
// the host shows "No tool" and the tool gets one MT_MSG_END per start, the log being cleared each
// pass.
TEST_F(ToolPage, ARefusedAttachLeavesThePageIdle)
{
    for (int answer : {0, -1}) {
        tool->attachAnswer = answer;
        tool->log.clear();
        EXPECT_EQ(page.StartTool(tool, 0), 0) << answer;
        EXPECT_FALSE(page.HasTool());
        EXPECT_EQ(page.controls.GetCount(), 0u);
        EXPECT_EQ(ParentText(), "No tool");
        EXPECT_EQ(tool->Count(MT_MSG_END), 1);
    }
    // Only one box across both passes, so only one of the two answers shows it.
    EXPECT_EQ(app.boxes, std::vector<std::string>{"The tool cannot start here. / Ordalis"});
    EXPECT_EQ(app.document.history.GetCount(), 0u);
}

// Three clicks send three MT_MSG_CHANGED, yet EndTool pushes a single undo step for all of them.
TEST_F(ToolPage, CommittedValuesMakeOneUndoStep)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    // The push button is the first child of the button parameter's control window.
    HWND button = GetWindow(page.controls[MTP_BUTTON]->window, GW_CHILD);
    for (int n = 0; n < 3; n++)
        SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(tool->Count(MT_MSG_CHANGED), 3);
    page.EndTool();
    EXPECT_EQ(app.undoSteps, 1);
    EXPECT_FALSE(page.HasTool());
}

// With no order from the tool, inputs follow parameter index: 0, the hidden 1, then 4; the string
// 3 is not asked in either order.
TEST_F(ToolPage, InputFollowsTheDisplayOrder)
{
    SetUpInputs();
    AnswerEveryInput();
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 4}));

    asked.clear();
    tool = NewTool(9001);
    SetUpInputs();
    // Static so the pointer handed to the tool through its answer stays valid.
    static const int32_t order[MTP_TYPE_COUNT] = {4, 1, 0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    tool->answers[MT_MSG_PARAM_ORDER] = reinterpret_cast<intptr_t>(order);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, (std::vector<int>{4, 1, 0}));
}

// MT_MSG_REPEAT_INPUT answers 1 until the third such message sets it to 0, so parameter 0 is asked
// three times before the rest follow.
TEST_F(ToolPage, ARepeatedInputIsAskedAgain)
{
    SetUpInputs();
    AnswerEveryInput();
    tool->answers[MT_MSG_REPEAT_INPUT] = 1;
    tool->onMessage = [](kglTestTool& t, uint32_t code) {
        if (code == MT_MSG_REPEAT_INPUT && t.Count(MT_MSG_REPEAT_INPUT) == 3)
            t.answers[MT_MSG_REPEAT_INPUT] = 0;
    };
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 0, 1, 4}));
}

// Escape during the point input, for each of three answers to MT_MSG_CANCEL_INPUT: 0 aborts the
// input and keeps the tool, 2 ends the tool without aborting, 1 keeps it without aborting.
TEST_F(ToolPage, EscapeInTheLoop)
{
    const struct Case {
        intptr_t answer;
        bool aborted, toolKept;
    } cases[] = {{0, true, true}, {2, false, false}, {1, false, true}};
    for (const Case& c : cases) {
        tool = NewTool(9000);
        SetUpInputs();
        tool->answers[MT_MSG_CANCEL_INPUT] = c.answer;
        app.InputAborted = false;
        app.commands.clear();
        app.suspensions.clear();
        asked.clear();
        // The key is posted to the prompted control and handled when the loop pumps, through the
        // page's accelerator tables.
        app.onPrompt = [this](kglMTParameter* param, HWND control) {
            asked.push_back(int(param - tool->params));
            PressKey(control, VK_ESCAPE, 0);
        };
        EXPECT_EQ(page.StartTool(tool, 0), 1) << c.answer;
        EXPECT_EQ(asked, std::vector<int>{0}) << c.answer;
        EXPECT_EQ(app.InputAborted, c.aborted) << c.answer;
        EXPECT_EQ(page.HasTool(), c.toolKept) << c.answer;
        // The point input was still waiting: the frame finishes it, unrecorded.
        EXPECT_EQ(app.commands, std::vector<uint32_t>{kCommandToolFinished}) << c.answer;
        // Macro recording is suspended with 1 and resumed with 0 around the unrecorded finish.
        EXPECT_EQ(app.suspensions, (std::vector<int>{1, 0})) << c.answer;
        EXPECT_EQ(app.WaitingParam, nullptr) << c.answer;
        EXPECT_EQ(tool->params[0].inputActive, 0) << c.answer;
        page.EndTool();
    }
}

// Ctrl+Enter, mapped to 0xFFFE in the key table, ends the loop after the first input: macro code 8
// is written and the tool stays, not aborted.
TEST_F(ToolPage, CtrlEnterEndsTheLoop)
{
    SetUpInputs();
    app.onPrompt = [this](kglMTParameter* param, HWND control) {
        asked.push_back(int(param - tool->params));
        PressKey(control, VK_RETURN, VK_CONTROL);
    };
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(app.macros, std::vector<int>{8});
    EXPECT_TRUE(page.HasTool());
    EXPECT_FALSE(app.InputAborted);
}

// A tool already running gets a visible Done button and no input loop; Escape posted to the page
// and pumped through app.Run ends it without a result and starts the edit tool once.
TEST_F(ToolPage, EscapeOutsideTheLoopEndsAToolWithoutResult)
{
    tool->running = 1;  // attached already, as an editing tool is
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    ASSERT_NE(page.doneButton, nullptr);
    EXPECT_TRUE(IsWindowVisible(page.doneButton));
    PressKey(page.window, VK_ESCAPE, 0);
    app.Run(0, nullptr, 0, 0, 1, 0);
    EXPECT_EQ(tool->Count(MT_MSG_END), 1);
    EXPECT_FALSE(page.HasTool());
    EXPECT_EQ(app.editToolStarts, 1);

    // The multi-object point editor stays.
    kglTestTool* pointEdit = NewTool(81);
    pointEdit->running = 1;
    ASSERT_EQ(page.StartTool(pointEdit, 0), 1);
    PressKey(page.window, VK_ESCAPE, 0);
    app.Run(0, nullptr, 0, 0, 1, 0);
    EXPECT_TRUE(page.HasTool());
    page.EndTool();
}

// Each op of SetPickedValue on the list sends the tool its messages and leaves a choice shown; the
// tool answers that items are selected, and every call returns 0.
TEST_F(ToolPage, PicksOnAListTellTheTool)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    tool->list.Insert(u"third", 2);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    HWND list = page.controls[MTP_LIST]->window;
    tool->answers[MT_MSG_IS_ITEM_SELECTED] = 1;
    struct Sent {
        uint32_t code;
        intptr_t a, b;
        bool operator==(const Sent&) const = default;
    };
    const struct Case {
        int op;
        std::vector<Sent> sent;
        int shown;  // the choice the list shows afterwards
    } cases[] = {
        {0, {{14, 9, 0}, {11, 9, 7}}, 2},
        {1, {{19, 9, 7}}, 2},
        {2, {{23, 9, 2}}, 0},
        {3, {{14, 9, 0}, {11, 9, 7}}, 2},  // a list choice selects whether or not it was selected
        {4, {{11, 9, 7}}, 2},
    };
    for (const Case& c : cases) {
        // Resets the list's shown choice before each case so the case's own result is what the
        // check reads.
        SendMessageW(list, WM_PARAM_SHOW_CHOICE, 0, 0);
        tool->log.clear();
        EXPECT_EQ(page.SetPickedValue(MTP_LIST, 2, c.op, 0, 7), 0);
        std::vector<Sent> sent;
        for (const auto& m : tool->log)
            sent.push_back({m.code, m.a, m.b});
        EXPECT_EQ(sent, c.sent) << c.op;
        EXPECT_EQ(SendMessageW(list, WM_PARAM_GET_CHOICE, 0, 0), c.shown) << c.op;
    }
    // An index past the tool's parameters changes nothing and returns 0.
    EXPECT_EQ(page.SetPickedValue(99, 2, 0, 0, 7), 0);  // no such parameter
}

// On a point array the pick returns 1, unlike the list's 0.
TEST_F(ToolPage, PicksOnAPointList)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    // Outlives the page's controls, which the fixture's tear-down ends.
    static kglFastMesh<kglVector4> points;
    for (int i = 0; i < 4; i++)
        points.Append({1, 2, double(i), 1});
    tool->params[MTP_POINT].isArray = 1;
    tool->params[MTP_POINT].value = &points;
    tool->answers[MT_MSG_IS_ITEM_SELECTED] = 1;
    tool->answers[MT_MSG_IS_ITEM_INDEX] = 1;
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(page.SetPickedValue(MTP_POINT, 3, 3, 0, 0), 1);

    // Alt + the name's letter empties the list's selection first and asks for a point again:
    // the point list's input begins on its current item (the tool copies its matrix).
    tool->log.clear();
    // Alt+P, pumped through the page's accelerators, deselects all items first, then copies the
    // matrix once and starts the point input.
    PressKey(page.window, 'P', VK_MENU);
    app.Run(0, nullptr, 0, 0, 1, 0);
    ASSERT_FALSE(tool->log.empty());
    EXPECT_EQ(tool->log[0].code, uint32_t(MT_MSG_DESELECT_ALL_ITEMS));
    EXPECT_EQ(tool->Count(MT_MSG_DESELECT_ALL_ITEMS), 1);
    EXPECT_EQ(tool->Count(MT_MSG_COPY_MATRIX), 1);
    EXPECT_EQ(tool->params[MTP_POINT].inputActive, 1);
    // Emptied so the next test finds the static mesh with no points.
    points.Clear();
}

// EndTool called from a message handled inside the loop: StartTool returns 0, the prompted control
// is destroyed and the page keeps nothing, with shortcuts back on and one loop end, but no
// MT_MSG_INPUT_END reaches the tool.
TEST_F(ToolPage, AToolEndedInsideTheLoopEndsIt)
{
    SetUpInputs();
    NestedCall ender;
    ender.run = [this](WPARAM) { page.EndTool(); };
    ASSERT_TRUE(ender.CreateChild(host.window));
    std::vector<HWND> shown;
    app.onPrompt = [&](kglMTParameter*, HWND control) {
        shown.push_back(control);
        PostMessageW(ender.window, WM_APP, 0, 0);
    };
    EXPECT_EQ(page.StartTool(tool, 0), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(IsWindow(shown[0]));
    EXPECT_FALSE(page.HasTool());
    EXPECT_FALSE(page.IsInInputLoop());
    EXPECT_FALSE(page.starting);
    EXPECT_EQ(page.controls.GetCount(), 0u);
    EXPECT_EQ(app.WaitingParam, nullptr);
    EXPECT_EQ(page.IsBusy(), 0);
    EXPECT_EQ(tool->Count(MT_MSG_INPUT_END), 0);
    EXPECT_EQ(app.shortcuts.back(), 1);
    EXPECT_EQ(app.loopEnds, 1);  // what waited for the loop may go, also when its tool went
}

// The frame's finish command ends the input of each kind of control that waits, whether it comes
// through the queue while the loop pumps or from inside the prompt the input shows before the
// loop pumps: the loop ends with the tool kept and nothing waiting.
TEST_F(ToolPage, FinishingEndsTheWaitingInput)
{
    // wParam 1 sends the finish command; wParam 0 comes later in the queue and only stops the
    // loop, setting fellBack, if the finish left it running.
    NestedCall frame;
    bool fellBack = false;
    frame.run = [&](WPARAM finish) {
        if (finish)
            app.OnCommand(kCommandToolFinished);
        else if (page.IsInInputLoop())
            fellBack = true, page.RequestStop();  // the finish did not end the input
    };
    ASSERT_TRUE(frame.CreateChild(host.window));
    // Twelve runs: six control types, with the finish either queued behind the prompt or sent from
    // inside it.
    for (bool fromPrompt : {false, true}) {
        for (int type : {MTP_POINT, MTP_DOUBLE, MTP_INT, MTP_CHOICE, MTP_LIST, MTP_PICK}) {
            SCOPED_TRACE(testing::Message() << type << (fromPrompt ? " from the prompt" : " queued"));
            tool = NewTool(9000);
            tool->params[type].flags = MTP_FLAG_INPUT;
            asked.clear();
            app.commands.clear();
            fellBack = false;
            app.onPrompt = [&](kglMTParameter* param, HWND) {
                asked.push_back(int(param - tool->params));
                EXPECT_EQ(page.GetWaitingIndex(), type);
                if (fromPrompt)
                    app.OnCommand(kCommandToolFinished);
                else
                    PostMessageW(frame.window, WM_APP, 1, 0);
                PostMessageW(frame.window, WM_APP, 0, 0);
            };
            EXPECT_EQ(page.StartTool(tool, 0), 1);
            EXPECT_EQ(asked, std::vector<int>{type});
            EXPECT_FALSE(fellBack);
            EXPECT_EQ(app.commands, std::vector<uint32_t>{kCommandToolFinished});
            EXPECT_EQ(tool->params[type].inputActive, 0);
            EXPECT_EQ(app.WaitingParam, nullptr);
            EXPECT_EQ(app.WaitingListParam, nullptr);
            EXPECT_EQ(page.GetWaitingIndex(), -1);
            EXPECT_TRUE(page.HasTool());
            EXPECT_EQ(tool->Count(MT_MSG_INPUT_END), 1);
            // A finished list choice is a choice made.
            int changed = 0;
            for (const auto& m : tool->log)
                changed += m.code == MT_MSG_CHANGED && m.a == type;
            EXPECT_EQ(changed, type == MTP_LIST ? 1 : 0);
            // Ending and draining between runs keeps leftover WM_APP posts from reaching the next
            // run's loop.
            page.EndTool();
            wlTestDrain();
        }
    }
}

// The server reaches the page's controls: RefreshParam rewrites the edit to the tool's 42, and
// state 0 disables the control, its edit and its caption and sets MTP_FLAG_DISABLED, while 1
// undoes both.
TEST_F(ToolPage, TheServerReachesTheControls)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    HWND control = page.controls[MTP_INT]->window;
    HWND edit = GetWindow(control, GW_CHILD);
    tool->intValue = 42;
    server.RefreshParam(tool, MTP_INT, 0);
    WCHAR text[16] = {};
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(wlTestNarrow(text), "42");

    server.SetParamState(tool, MTP_INT, 0);
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(IsWindowEnabled(page.captionBoxes[MTP_INT]));
    EXPECT_TRUE(tool->params[MTP_INT].flags & MTP_FLAG_DISABLED);
    server.SetParamState(tool, MTP_INT, 1);
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_FALSE(tool->params[MTP_INT].flags & MTP_FLAG_DISABLED);

    // Another tool's requests, and indices the tool does not have, change nothing.
    kglTestTool* other = NewTool(9001);
    server.SetParamState(other, MTP_INT, 0);
    server.SetParamState(tool, MTP_TYPE_COUNT + 5, 0);
    page.RefreshControls(-7, 0);
    EXPECT_TRUE(IsWindowEnabled(edit));
}

// Clicking restart sends MT_MSG_APPLY first, asks inputs 0, 1 and 4 again and ends with
// MT_MSG_CHANGED for index -1, keeping the tool.
TEST_F(ToolPage, RestartAsksTheInputsAgain)
{
    SetUpInputs();
    tool->answers[MT_MSG_HAS_APPLY] = 1;
    AnswerEveryInput();
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    ASSERT_NE(page.restartButton, nullptr);
    EXPECT_TRUE(IsWindowVisible(page.restartButton));
    asked.clear();
    tool->log.clear();
    SendMessageW(page.restartButton, BM_CLICK, 0, 0);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 4}));
    ASSERT_FALSE(tool->log.empty());
    EXPECT_EQ(tool->log.front().code, uint32_t(MT_MSG_APPLY));
    EXPECT_EQ(tool->log.back().code, uint32_t(MT_MSG_CHANGED));
    EXPECT_EQ(tool->log.back().a, -1);
    EXPECT_TRUE(page.HasTool());
}

// Inside the loop CancelInput stops it but returns false; with no loop running it returns true.
TEST_F(ToolPage, CancelInputStopsTheLoop)
{
    SetUpInputs();
    std::vector<bool> answers;
    app.onPrompt = [&](kglMTParameter* param, HWND) {
        asked.push_back(int(param - tool->params));
        answers.push_back(page.CancelInput());
    };
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(answers, std::vector<bool>{false});  // the caller posts its command again
    EXPECT_TRUE(page.CancelInput());               // no loop runs now
    EXPECT_FALSE(page.IsInInputLoop());
}

// Outside the loop a list that waits keeps the page busy; cancelling finishes its input at once
// and lets the caller go on.
TEST_F(ToolPage, CancellingOutsideTheLoopFinishesAWaitingList)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    SendMessageW(page.controls[MTP_LIST]->window, WM_PARAM_BEGIN_INPUT, 0, 0);
    ASSERT_EQ(app.WaitingListParam, page.controls[MTP_LIST]);
    EXPECT_EQ(page.IsBusy(), 1);
    EXPECT_TRUE(page.CancelInput());
    EXPECT_EQ(app.commands, std::vector<uint32_t>{kCommandToolFinished});
    EXPECT_EQ(app.WaitingListParam, nullptr);
    EXPECT_EQ(page.IsBusy(), 0);
    EXPECT_EQ(tool->params[MTP_LIST].inputActive, 0);
}

// PostQuitMessage inside the loop ends it, and WM_QUIT with code 3 stays in the queue for the
// outer loop to see.
TEST_F(ToolPage, QuittingEndsTheLoopAndReachesTheLoopOutside)
{
    SetUpInputs();
    app.onPrompt = [this](kglMTParameter* param, HWND) {
        asked.push_back(int(param - tool->params));
        PostQuitMessage(3);
    };
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_FALSE(page.IsInInputLoop());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

// Parameter 0 shows parameter 3's prompt, parameter 1's source of 40 is past the parameters so its
// own default text shows, and parameter 4 shows its own prompt.
TEST_F(ToolPage, PromptsComeFromTheirSource)
{
    SetUpInputs();
    tool->params[0].promptSource = 3;
    tool->params[3].prompt = u"Where does it start?";
    tool->params[1].promptSource = 40;  // no such parameter: its own texts
    tool->params[4].prompt = u"Pick an edge";
    AnswerEveryInput();
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    EXPECT_EQ(app.prompts, (std::vector<std::string>{"Where does it start?", "Double input", "Pick an edge"}));
}

// StartTool(nullptr) re-enters only a running tool without a result: for the tool with a result it
// returns 0 and leaves it active.
TEST_F(ToolPage, ReenteringKeepsTheControls)
{
    // A tool with a result is not re-entered.
    kglTestTool* made = NewTool(9001);
    made->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(made);
    ASSERT_EQ(page.StartTool(made, 0), 1);
    EXPECT_EQ(page.StartTool(nullptr, 0), 0);
    EXPECT_EQ(server.activeTool, made);

    tool->running = 1;
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    WndParam* first = page.controls[0];
    tool->log.clear();
    EXPECT_EQ(page.StartTool(nullptr, 0), 1);
    // The re-entry sends only 4, 32, 1, 32 and keeps the same control objects.
    EXPECT_EQ(StartCodes(), (std::vector<uint32_t>{4, 32, 1, 32}));  // no parameters asked again, nothing built
    EXPECT_EQ(page.controls[0], first);
    EXPECT_EQ(server.activeTool, tool);
}

// A button pick sends one MT_MSG_CHANGED for MTP_BUTTON and leaves the focus where it was; while
// app.pendingObject is set, a list pick sends the tool nothing.
TEST_F(ToolPage, PicksOnAButtonAndWhileANodeIsPlaced)
{
    tool->SetResult(kglNewLeafByKind(kglTestKind));
    app.document.history.Append(tool);
    ASSERT_EQ(page.StartTool(tool, 0), 1);
    SetFocus(page.window);
    HWND focus = GetFocus();
    tool->log.clear();
    EXPECT_EQ(page.SetPickedValue(MTP_BUTTON, 0, 0, 0, 0), 0);
    ASSERT_EQ(tool->log.size(), 1u);
    EXPECT_EQ(tool->log[0].code, uint32_t(MT_MSG_CHANGED));
    EXPECT_EQ(tool->log[0].a, MTP_BUTTON);
    EXPECT_EQ(GetFocus(), focus);

    kglLeaf* placing = kglNewLeafByKind(kglTestKind);
    app.pendingObject = placing;
    tool->log.clear();
    EXPECT_EQ(page.SetPickedValue(MTP_LIST, 1, 0, 0, 0), 0);
    EXPECT_TRUE(tool->log.empty());
    app.pendingObject = nullptr;
    placing->Delete();
}

}  // namespace
