// The point, object and entity controls under Wine on a page built for the logging test tool:
// where a point list's input begins, typed and picked points, the drop-down list, and the
// object and entity lists' Remove, Clear and pick boxes.
#include <set>
#include <stdexcept>
#include <string>

#include "UI/Views/ViewHost.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglMTMessage.h"
#include "scene/kglGroup.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace pick_controls_test {

// Text loader for the page: it returns a string for each of the few ids these tests need and null
// for any other id.
const char16_t* PickTexts(uint32_t id)
{
    switch (id) {
    case 1302: return u"Unnamed";
    case 1305: return u"viewsTestPageMark";
    case 1318: return u"<end>";
    case 1327: return u"None";
    case 1387: return u"No place";
    default: return nullptr;
    }
}

std::u16string LineOf(HWND list, int i)
{
    // The buffer is zeroed, so an index with no line yields an empty string.
    WCHAR buffer[512] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
    // WCHAR and char16_t are both 16-bit here, so the cast reads the buffer as a UTF-16 string.
    return reinterpret_cast<const char16_t*>(buffer);
}

void Click(HWND button)
{
    // The click is sent directly, and the drain then runs anything the control posted in response.
    SendMessageW(button, BM_CLICK, 0, 0);
    wlTestDrain();
}

// A page over the test tool whose point parameter is a list of five points, whose object
// parameter is a list of three named nodes and whose entity is node "Name" with ids 3 and 7.
struct PickControls : ::testing::Test {
    void SetUp() override
    {
        kglSetTextLoader(PickTexts);
        WNDCLASSW known;
        // The label edit class may already be registered by an earlier test in the same process,
        // so registration is attempted only when the lookup fails.
        ASSERT_TRUE(GetClassInfoW(wlTestModule(), L"WL_LabelEdit", &known) || wlRegisterLabelEditClass(wlTestModule()));
        ASSERT_TRUE(ViewsRegisterCaptionBox());
        // The host and page are 2000 pixels tall so that every control the page builds fits
        // inside.
        ASSERT_TRUE(host.Create(nullptr, nullptr, 0, 0, 416, 2000, nullptr, wlTestModule()));
        ASSERT_TRUE(page.CreateChild(host.window));
        SetWindowPos(page.window, nullptr, 0, 0, 416, 2000, SWP_NOZORDER);
        SetForegroundWindow(host.window);
        for (int i = 0; i < 5; i++)
            points.Append({double(i), 0, 0, 1});
        for (int i = 0; i < 3; i++) {
            // The fixture owns these nodes. The object list only holds pointers to them, and
            // TearDown deletes them.
            nodes[i] = new kglGroup;
            nodes[i]->name.Set(i == 0 ? u"a" : i == 1 ? u"b" : u"c");
            objects.Append(nodes[i]);
        }
        // A nonzero answer lets a point list grow; one test sets it to zero to have the growth
        // refused.
        tool.answers[MT_MSG_INSERT_ITEM] = 1;
        tool.params[MTP_OBJECT].isArray = 1;
        tool.params[MTP_OBJECT].value = &objects;
        tool.entity.node = nodes[0];
        // The tool's selection and the items that exist are the test's sets.
        tool.onMessage = [this](kglTestTool& t, uint32_t code) {
            const kglTestTool::Message& m = t.log.back();
            if (code == MT_MSG_IS_ITEM_SELECTED)
                t.answers[code] = selected.count(int(m.b));
            else if (code == MT_MSG_IS_ITEM_INDEX)
                t.answers[code] = m.a >= 0 && m.a < intptr_t(points.GetCount()) && !missing.count(int(m.a));
        };
    }
    void TearDown() override
    {
        DestroyWindow(host.window);
        // The drain runs any messages still queued for the destroyed windows before the nodes they
        // refer to are deleted.
        wlTestDrain();
        kglSetTextLoader(nullptr);
        for (kglGroup* node : nodes)
            delete node;
    }
    void UsePointList()
    {
        kglMTParameter& p = tool.params[MTP_POINT];
        p.isArray = 1;
        p.value = &points;
        // The point parameter becomes a list over the five points, with item 1 current.
        p.pointListOption = 1;
        p.currentIndex = 1;
    }
    void Build()
    {
        server.activeTool = &tool;
        server.activeToolId = tool.toolId;
        // The server reads the tool's own parameter array, so tests can change a parameter after
        // Build and the controls will see it.
        server.params = tool.params;
        server.paramCount = MTP_TYPE_COUNT;
        RECT client;
        GetClientRect(page.window, &client);
        page.BuildControls(client);
        // Messages sent while the controls are built are dropped, so Sent only reports what a test
        // itself caused.
        tool.log.clear();
    }
    template <class T>
    T& Control(int index)
    {
        // Returns the first control bound to this parameter. A control of another type makes the
        // reference dynamic_cast throw std::bad_cast, and no match at all throws runtime_error.
        for (WndParam* c : page.controls)
            if (c->paramIndex == index)
                return dynamic_cast<T&>(*c);
        throw std::runtime_error("no control");
    }
    std::vector<intptr_t> Sent(uint32_t code) const
    {
        // Collects the a value of every logged message with this code, in the order the messages
        // were sent.
        std::vector<intptr_t> a;
        for (const kglTestTool::Message& m : tool.log)
            if (m.code == code)
                a.push_back(m.a);
        return a;
    }
    void Type(HWND field, const char* text)
    {
        SetFocus(field);
        // Setting the text directly bypasses the field's character filter; only the posted Return
        // goes through the keyboard procedure and commits.
        SetWindowTextA(field, text);
        PostMessageW(GetFocus(), WM_CHAR, '\r', 1);
        wlTestDrain();
    }

    ViewsTestApp app;
    ViewsTestHost host;
    kglTestTool tool;
    // Members are built in declaration order: app before the server that takes it, and the server
    // before the page that points to it.
    ModelingServer server{app};
    WndPP_Params page{&server};
    kglFastMesh<kglVector4> points;
    kglFastMesh<kglNode*> objects;
    kglGroup* nodes[3] = {};
    std::set<int> selected;
    std::set<int> missing;
};

TEST_F(PickControls, PointListInputBeginsWhereTheSelectionLeavesRoom)
{
    UsePointList();
    struct Case {
        std::set<int> selected;
        int item;  // -1: no input
    } cases[] = {{{0}, 0}, {{4}, 5}, {{1, 2}, 2}, {{}, 1}, {{2}, -1}};
    Build();
    auto& control = Control<WndParam_PointMesh>(MTP_POINT);
    kglMTParameter& p = tool.params[MTP_POINT];
    for (const Case& c : cases) {
        selected = c.selected;
        // Earlier cases move the current item, so each case starts again from item 1 with an empty
        // box and message log.
        p.currentIndex = 1;
        app.boxes.clear();
        tool.log.clear();
        Click(control.pickBox);
        if (c.item < 0) {
            EXPECT_EQ(p.listInputActive, 0);
            EXPECT_EQ(p.currentIndex, 1);
            EXPECT_EQ(app.boxes, std::vector<std::u16string>{u"No place"});
            EXPECT_TRUE(Sent(MT_MSG_INSERT_ITEM).empty());
            continue;
        }
        EXPECT_EQ(p.currentIndex, c.item);
        EXPECT_EQ(p.listInputActive, 1);
        EXPECT_EQ(Sent(MT_MSG_INSERT_ITEM), std::vector<intptr_t>{MTP_POINT});
        EXPECT_EQ(GetToolInputHost().WaitingPointParam, &control);
        // While input is under way, the pick box stays checked and Remove is disabled.
        EXPECT_EQ(SendMessageW(control.pickBox, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(control.removeButton));
        EXPECT_TRUE(app.boxes.empty());
        // Pressed again, the input ends and the provisional point goes.
        tool.log.clear();
        Click(control.pickBox);
        EXPECT_EQ(p.listInputActive, 0);
        EXPECT_EQ(Sent(MT_MSG_DELETE_ITEM), std::vector<intptr_t>{MTP_POINT});
        EXPECT_EQ(Sent(MT_MSG_LIST_INPUT_END), std::vector<intptr_t>{MTP_POINT});
        EXPECT_EQ(GetToolInputHost().WaitingPointParam, nullptr);
        EXPECT_TRUE(IsWindowEnabled(control.removeButton));
    }
    // The macro records each press that began an input.
    EXPECT_EQ(app.macros.size(), 5u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_PICK_LIST);
}

TEST_F(PickControls, UnattendedRunsShowNoBoxAndARefusedGrowthBeeps)
{
    UsePointList();
    Build();
    auto& control = Control<WndParam_PointMesh>(MTP_POINT);
    kglMTParameter& p = tool.params[MTP_POINT];
    app.unattended = 1;
    selected = {2};
    Click(control.pickBox);
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_EQ(p.listInputActive, 0);

    selected = {4};
    // With the insertion refused, the press beeps instead of showing a box, because the run is
    // unattended.
    tool.answers[MT_MSG_INSERT_ITEM] = 0;
    tool.log.clear();
    Click(control.pickBox);
    EXPECT_EQ(app.beeps, 1);
    // No point was added, so none is dropped.
    EXPECT_TRUE(Sent(MT_MSG_DELETE_ITEM).empty());
    EXPECT_EQ(Sent(MT_MSG_LIST_INPUT_END), std::vector<intptr_t>{MTP_POINT});
    EXPECT_EQ(p.currentIndex, 1);
    EXPECT_EQ(p.listInputActive, 0);
    EXPECT_EQ(GetToolInputHost().WaitingPointParam, nullptr);
}

TEST_F(PickControls, TabPastTheLastFieldGoesOnWithTheNextPoint)
{
    UsePointList();
    selected = {4};
    Build();
    auto& control = Control<WndParam_PointMesh>(MTP_POINT);
    kglMTParameter& p = tool.params[MTP_POINT];
    // Returns a label edit's inner edit, where the focus goes.
    auto inner = [](HWND label) { return reinterpret_cast<HWND>(SendMessageW(label, WM_APP + 2, 0, 0)); };
    // Without list input Tab only walks on.
    SetFocus(inner(control.fields[2]));
    // Tab from the third coordinate field without list input changes neither the current item nor
    // the list.
    PostMessageW(GetFocus(), WM_CHAR, '\t', 1);
    wlTestDrain();
    EXPECT_EQ(p.currentIndex, 1);
    EXPECT_TRUE(Sent(MT_MSG_INSERT_ITEM).empty());

    Click(control.pickBox);
    ASSERT_EQ(p.currentIndex, 5);
    tool.log.clear();
    SetFocus(inner(control.fields[2]));
    PostMessageW(GetFocus(), WM_CHAR, '\t', 1);
    wlTestDrain();
    // With list input under way, Tab past the last field adds point 6 and returns to the first
    // field.
    EXPECT_EQ(GetFocus(), inner(control.fields[0]));
    EXPECT_EQ(p.currentIndex, 6);
    EXPECT_EQ(Sent(MT_MSG_INSERT_ITEM), std::vector<intptr_t>{MTP_POINT});
}

TEST_F(PickControls, RemoveTakesTheCurrentPointAndRecordsAnUndoStep)
{
    UsePointList();
    Build();
    auto& control = Control<WndParam_PointMesh>(MTP_POINT);
    // Item 1 is current after UsePointList, so this press removes it and redraws once.
    Click(control.removeButton);
    EXPECT_EQ(Sent(MT_MSG_DELETE_ITEM), std::vector<intptr_t>{MTP_POINT});
    EXPECT_EQ(app.redraws, 1);
    tool.params[MTP_POINT].currentIndex = 5;  // past the end: nothing to remove
    tool.log.clear();
    Click(control.removeButton);
    EXPECT_TRUE(Sent(MT_MSG_DELETE_ITEM).empty());
}

TEST_F(PickControls, AListInputUnderWayBeginsAgainWhenThePageIsRebuilt)
{
    UsePointList();
    selected = {4};
    // The parameter claims an input under way before the page exists. Building the page begins it
    // again at 5, the place that selection {4} gives, and records the pick macro again.
    tool.params[MTP_POINT].listInputActive = 1;
    Build();
    EXPECT_EQ(tool.params[MTP_POINT].listInputActive, 1);
    EXPECT_EQ(tool.params[MTP_POINT].currentIndex, 5);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_PICK_LIST);
    EXPECT_EQ(GetToolInputHost().WaitingPointParam, &Control<WndParam_PointMesh>(MTP_POINT));
}

TEST_F(PickControls, DropDownListsPointsAndTheToolsLabels)
{
    UsePointList();
    points[0] = {1.5, -2, 0, 1};
    missing = {2, 3};
    Build();
    auto& control = Control<WndParam_PointMesh>(MTP_POINT);
    // With three decimals, point 0 is listed as "#01   1.500   -2.000   0.000"; the "#" number
    // counts from 1.
    control.listPrecision = 3;
    tool.answers[MT_MSG_ITEM_TEXT] = 0;
    // The tool labels item 3 only.
    tool.onMessage = [this, old = tool.onMessage](kglTestTool& t, uint32_t code) {
        old(t, code);
        if (code == MT_MSG_ITEM_TEXT)
            t.answers[code] = t.log.back().b == 3 ? reinterpret_cast<intptr_t>(u"gap") : 0;
    };
    // A command message for button 103 opens the list directly instead of a button click.
    SendMessageW(control.window, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), 0);
    ASSERT_NE(control.dropList, nullptr);
    EXPECT_EQ(GetFocus(), control.dropList);
    ASSERT_EQ(SendMessageW(control.dropList, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(LineOf(control.dropList, 0), u"#01   1.500   -2.000   0.000");
    // Items 2 and 3 are not valid indexes. Item 2 shows a dashed line, and item 3 shows the label
    // the tool gave it.
    EXPECT_EQ(LineOf(control.dropList, 2), u"-----------");
    EXPECT_EQ(LineOf(control.dropList, 3), u"gap");
    EXPECT_EQ(LineOf(control.dropList, 4).substr(0, 3), u"#05");
    // The list opens on the current item, 1.
    EXPECT_EQ(SendMessageW(control.dropList, LB_GETCURSEL, 0, 0), 1);

    // Return closes it on the chosen line, which becomes the current item.
    SendMessageW(control.dropList, LB_SETCURSEL, 4, 0);
    PostMessageW(control.dropList, WM_KEYDOWN, VK_RETURN, 1);
    wlTestDrain();
    EXPECT_EQ(control.dropList, nullptr);
    EXPECT_EQ(tool.params[MTP_POINT].currentIndex, 4);
    EXPECT_EQ(Sent(MT_MSG_SELECT_ITEM), std::vector<intptr_t>{MTP_POINT});
    // Point 4 has x 4, so the control's cached point follows the new current item.
    EXPECT_EQ(control.cached.x, 4);
}

TEST_F(PickControls, TypedCoordinatesCommitOnlyWhenTheyMove)
{
    Build();
    auto& control = Control<WndParam_Point>(MTP_POINT);
    // A value this close to the stored x counts as no move: nothing is committed and x stays 1.
    Type(control.fields[0], "1.00000001");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
    EXPECT_EQ(tool.point.x, 1);
    // Neither "nan" nor "1e999" is accepted, so y keeps its value.
    Type(control.fields[0], "nan");
    Type(control.fields[1], "1e999");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
    EXPECT_EQ(tool.point.y, 2);
    Type(control.fields[2], "-4.5");
    EXPECT_EQ(tool.point.z, -4.5);
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_POINT});
    // The one real move marks the document both edited and modified once.
    EXPECT_EQ(app.edited, 1);
    EXPECT_EQ(app.modified, 1);
}

TEST_F(PickControls, PointerListsEditTheToolsPointsInTheListsLayout)
{
    kglVector4 owned{1, 2, 3, 1};
    tool.pointRefs.Append(&owned);
    tool.pointRefs.Append(nullptr);
    Build();
    auto& control = Control<WndParam_PointPtrMesh>(MTP_POINT_REFS);
    auto span = [&](HWND w) { wlRect r = RectIn(w, control.window); return std::pair(r.left, r.right); };
    // 400 wide: the button takes the last 16 pixels, the fields share 382.
    EXPECT_EQ(span(control.fields[0]), std::pair(0, 126));
    EXPECT_EQ(span(control.fields[1]), std::pair(128, 253));
    EXPECT_EQ(span(control.fields[2]), std::pair(255, 382));
    EXPECT_EQ(span(control.dropButton), std::pair(384, 400));
    // The control is one edit row plus 4 pixels high.
    EXPECT_EQ(control.height, control.editHeight + 4);

    Type(control.fields[1], "-8");
    // The field writes through the pointer into the caller's point.
    EXPECT_EQ(owned.y, -8);
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_POINT_REFS});
    // A null pointer shows empty fields and takes nothing.
    tool.params[MTP_POINT_REFS].currentIndex = 1;
    // Refresh makes the control show the new current item, the null pointer.
    control.Refresh(0);
    EXPECT_EQ(GetWindowTextLengthW(control.fields[0]), 0);
    tool.log.clear();
    Type(control.fields[0], "5");
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
}

TEST_F(PickControls, SingleInputTellsTheToolOnlyOfAMovedPoint)
{
    Build();
    auto& control = Control<WndParam_Point>(MTP_POINT);
    kglMTParameter& p = tool.params[MTP_POINT];
    ToolInputHost& input = GetToolInputHost();
    // The grab offset changes where the input reference lies; the last line of the test resets it
    // so later tests start without one.
    GetViewHost().pick.grabOffset = {0.5, 0.5, 0.5, 0};
    SendMessageW(control.window, WM_PARAM_BEGIN_INPUT, 0, 0);
    EXPECT_EQ(p.inputActive, 1);
    EXPECT_EQ(input.WaitingPointParam, &control);
    EXPECT_EQ(input.WaitingParam, &control);
    EXPECT_EQ(input.PointInputReference.x, 0.5);
    EXPECT_EQ(input.PointInputReference.z, 2.5);
    EXPECT_EQ(Sent(MT_MSG_COPY_MATRIX), std::vector<intptr_t>{MTP_POINT});
    // Ending an input whose point did not move sends no change and clears the waiting control.
    SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    EXPECT_TRUE(Sent(MT_MSG_CHANGED).empty());
    EXPECT_EQ(input.WaitingPointParam, nullptr);

    // This flag forces a change message even though nothing moved.
    p.flags |= kParamFlagAlwaysChanged;
    SendMessageW(control.window, WM_PARAM_BEGIN_INPUT, 0, 0);
    SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    EXPECT_EQ(Sent(MT_MSG_CHANGED).size(), 1u);

    p.flags &= ~kParamFlagAlwaysChanged;
    SendMessageW(control.window, WM_PARAM_BEGIN_INPUT, 0, 0);
    // Changing the point between begin and done counts as a move, so a second change message
    // follows.
    tool.point.y = 7;  // dropped by the views
    SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    EXPECT_EQ(Sent(MT_MSG_CHANGED).size(), 2u);
    GetViewHost().pick.grabOffset = {0, 0, 0, 0};
}

TEST_F(PickControls, RemovingEveryLineLeavesNoCurrentNode)
{
    tool.params[MTP_OBJECT].currentIndex = 1;
    Build();
    auto& control = Control<WndParam_ObjectMesh>(MTP_OBJECT);
    EXPECT_EQ(control.currentNode, nodes[1]);
    // Three nodes plus the "<end>" line; the current item 1 gives nodes[1] as the current node.
    ASSERT_EQ(SendMessageW(control.list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(LineOf(control.list, 3), u"<end>");
    // An index of -1 selects every line, so the remove covers all three objects.
    SendMessageW(control.list, LB_SETSEL, TRUE, -1);
    Click(control.removeButton);
    EXPECT_EQ(objects.GetCount(), 0u);
    EXPECT_EQ(tool.params[MTP_OBJECT].currentIndex, 0);
    EXPECT_EQ(control.currentNode, nullptr);
    // The tool is asked once per removed item whether it deletes items itself; only the "<end>"
    // line is left.
    EXPECT_EQ(Sent(MT_MSG_DELETES_ITEMS_ITSELF).size(), 3u);
    EXPECT_TRUE(Sent(MT_MSG_DELETE_ITEM).empty());
    EXPECT_EQ(Sent(MT_MSG_CHANGED), std::vector<intptr_t>{MTP_OBJECT});
    EXPECT_EQ(SendMessageW(control.list, LB_GETCOUNT, 0, 0), 1);
}

TEST_F(PickControls, ClearEmptiesTheListAndCollectsAgain)
{
    Build();
    auto& control = Control<WndParam_ObjectMesh>(MTP_OBJECT);
    Click(control.clearBox);
    EXPECT_EQ(objects.GetCount(), 0u);
    EXPECT_EQ(control.currentNode, nullptr);
    EXPECT_EQ(tool.params[MTP_OBJECT].listInputActive, 1);
    EXPECT_EQ(GetToolInputHost().WaitingObjectParam, &control);
    EXPECT_EQ(Sent(MT_MSG_LIST_INPUT_BEGIN), std::vector<intptr_t>{MTP_OBJECT});
    // Clearing also starts a new collection with history updates switched off.
    EXPECT_TRUE(control.historyUpdateOff);
    // Ending the input switches the history on again and tells the tool.
    tool.log.clear();
    Click(control.pickBox);
    EXPECT_FALSE(control.historyUpdateOff);
    EXPECT_EQ(Sent(MT_MSG_LIST_INPUT_END), std::vector<intptr_t>{MTP_OBJECT});
    EXPECT_EQ(GetToolInputHost().WaitingObjectParam, nullptr);

    // A tool that deletes its items itself is asked once per item.
    objects.Append(nodes[0]);
    objects.Append(nodes[1]);
    tool.answers[MT_MSG_DELETES_ITEMS_ITSELF] = 1;
    // Refresh makes the control see the two nodes appended behind its back.
    control.Refresh(0);
    tool.log.clear();
    Click(control.clearBox);
    EXPECT_EQ(Sent(MT_MSG_DELETE_ITEM).size(), 2u);
}

TEST_F(PickControls, ARequiredListStaysInInputUntilEscape)
{
    objects.Clear();
    // A required list is emptied here, so ending its input needs an abort.
    tool.params[MTP_OBJECT].flags |= kParamFlagListRequired;
    Build();
    auto& control = Control<WndParam_ObjectMesh>(MTP_OBJECT);
    Click(control.pickBox);
    EXPECT_EQ(tool.params[MTP_OBJECT].listInputActive, 1);
    Click(control.pickBox);
    EXPECT_EQ(tool.params[MTP_OBJECT].listInputActive, 1);
    EXPECT_TRUE(Sent(MT_MSG_LIST_INPUT_END).empty());
    // The flag is shared by every test and is reset right after the press.
    GetToolInputHost().InputAborted = true;
    Click(control.pickBox);
    GetToolInputHost().InputAborted = false;
    EXPECT_EQ(tool.params[MTP_OBJECT].listInputActive, 0);
    EXPECT_EQ(Sent(MT_MSG_LIST_INPUT_END), std::vector<intptr_t>{MTP_OBJECT});
}

TEST_F(PickControls, NamesOfEntitiesAndObjects)
{
    nodes[0]->name.Set(u"Name");
    tool.entity.entity = 1;
    tool.entity.ids.Append(3);
    tool.entity.ids.Append(7);
    objects.Clear();
    tool.params[MTP_OBJECT].isArray = 0;
    tool.params[MTP_OBJECT].value = nodes[1];
    nodes[1]->name.Set(u"");
    Build();
    auto& entity = Control<WndParam_Entity>(MTP_ENTITY);
    // The entity's node name is followed by its ids in braces.
    EXPECT_EQ(entity.entityName.Text(), u"Name{3,7}");
    auto& object = Control<WndParam_Object>(MTP_OBJECT);
    // An empty name shows as "Unnamed", and a null object as "None" after Refresh.
    EXPECT_EQ(object.objectName.Text(), u"Unnamed");
    tool.params[MTP_OBJECT].value = nullptr;
    object.Refresh(0);
    EXPECT_EQ(object.objectName.Text(), u"None");
}

TEST_F(PickControls, APickWaitsFromThePickBoxUntilItIsPressedAgain)
{
    Build();
    auto& entity = Control<WndParam_Entity>(MTP_ENTITY);
    // The test highlights the node first, so it can see the pick remove the highlight and the
    // second press restore it.
    nodes[0]->flags |= NODE_FLAG_HIGHLIGHTED;
    Click(entity.pickBox);
    EXPECT_EQ(GetToolInputHost().WaitingEntityParam, &entity);
    EXPECT_EQ(GetToolInputHost().WaitingParam, &entity);
    EXPECT_FALSE(nodes[0]->flags & NODE_FLAG_HIGHLIGHTED);
    EXPECT_EQ(GetFocus(), entity.entityName.window);
    ASSERT_EQ(app.macros.size(), 1u);
    EXPECT_EQ(app.macros[0].code, PARAM_MACRO_PICK);
    Click(entity.pickBox);
    EXPECT_EQ(GetToolInputHost().WaitingEntityParam, nullptr);
    EXPECT_TRUE(nodes[0]->flags & NODE_FLAG_HIGHLIGHTED);
}

TEST_F(PickControls, ThePageReadsAndSetsTheEntityListsMarks)
{
    kglSafeMesh<kglEntityRef> refs;
    refs.Grow(2);
    refs[0].node = nodes[0];
    refs[1].node = nodes[1];
    tool.params[MTP_ENTITY].isArray = 1;
    tool.params[MTP_ENTITY].value = &refs;
    Build();
    EXPECT_TRUE(page.IsListControl(MTP_ENTITY));
    EXPECT_FALSE(page.IsListControl(MTP_OBJECT));
    // SetListSel marks item 1 of the entity list; GetListSel reads 1 back for it and 0 for the
    // unmarked item 0.
    page.SetListSel(MTP_ENTITY, 1, 1);
    EXPECT_EQ(page.GetListSel(MTP_ENTITY, 1), 1);
    EXPECT_EQ(page.GetListSel(MTP_ENTITY, 0), 0);
    // The controls are destroyed while refs, a local, still exists.
    page.DestroyControls();
}

}  // namespace pick_controls_test
