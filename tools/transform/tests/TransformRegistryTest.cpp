// The transform, align and object tools in the tool registry, at the places they hold in the whole
// program: tools of other subsystems not linked here stand in for themselves. One table of every
// tool's place, identity, start mode, texts and parameter count, then the few things each tool's
// fresh clone must show.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_AA_3Points.h"
#include "tools/transform/MT_AA_Object.h"
#include "tools/transform/MT_AA_Surface.h"
#include "tools/transform/MT_Align.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/MT_Inspector.h"
#include "tools/transform/MT_Instance.h"
#include "tools/transform/MT_Merge.h"
#include "tools/transform/MT_Merge1.h"
#include "tools/transform/MT_MulObjPtEdit.h"
#include "tools/transform/MT_ObjMirror.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/MT_ScaleFit.h"
#include "tools/transform/MT_Translate.h"
#include "tools/transform/MT_Uncombine.h"
#include "tools/transform/kglTransformTools.h"

namespace {

// The program's tool ids of places 0 to 43, in place order.
constexpr uint32_t kProgramOrder[] = {213, 10,  11,  12,  180, 79,  57,  130, 308, 34,  312, 273, 50,  288, 89,
                                      145, 90,  146, 96,  51,  300, 52,  309, 53,  307, 54,  310, 55,  301, 56,
                                      302, 88,  95,  304, 74,  140, 305, 117, 116, 115, 142, 143, 163, 81};

// Factory for program ids the registry has no place for. It builds a kglTestTool with the
// requested id and ignores the second argument.
kglModelingTool* NewStandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

// Every text reads "text <id>", so that an answer tells which text it is.
const char16_t* NumberedText(uint32_t id)
{
    // Texts are kept in a static map, so each returned pointer stays valid for later calls and
    // comparisons.
    static std::map<uint32_t, std::u16string> texts;
    std::u16string& text = texts[id];
    // Each text is built once per id, from the ASCII characters widened to char16_t.
    if (text.empty())
        for (char c : "text " + std::to_string(id))
            text += char16_t(c);
    return text.c_str();
}

std::u16string AnswerText(intptr_t answer)
{
    // Registry answers carry a text pointer in the integer, and null reads as empty.
    const auto* text = reinterpret_cast<const char16_t*>(answer);
    return text ? text : u"";
}

std::u16string TextOrNone(uint32_t id)
{
    // Id 0 means no text is expected, as for several tools' subgroups.
    return id ? NumberedText(id) : u"";
}

class TransformRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The transform factories go in first, so the first init shows which program ids still
        // have no factory.
        kglSetTransformToolFactories();
        kglToolRegistryInit();
        // Those ids get NewStandIn and are recorded, so TearDown can undo them.
        for (uint32_t id : kProgramOrder)
            if (kglToolRegistryIndexOf(int(id)) < 0) {
                kglToolRegistrySetFactory(id, NewStandIn);
                standIns.push_back(id);
            }
        // Free and init again so the registry is rebuilt with the added factories, giving the
        // places the tests check.
        kglToolRegistryFree();
        kglToolRegistryInit();
        // Names and subgroups are then answered as "text <id>".
        kglSetTextLoader(NumberedText);
    }
    void TearDown() override
    {
        // Tools made by Create and Clone are released before the registry is freed.
        for (kglModelingTool* tool : made)
            tool->Release();
        kglSetTextLoader(nullptr);
        kglToolRegistryFree();
        // Null factories undo the added ones, so other tests see only the real set.
        for (uint32_t id : standIns)
            kglToolRegistrySetFactory(id, nullptr);
    }
    // A new tool of the class from its registry place, and a clone of that one, both released
    // after the test.
    template <class Tool>
    Tool* Create()
    {
        // Looks up the place by kToolId, creates a tool there and casts it. A tool of another
        // class gives null and fails the expectation.
        auto* tool = dynamic_cast<Tool*>(kglToolRegistryCreate(kglToolRegistryIndexOf(int(Tool::kToolId))));
        EXPECT_NE(tool, nullptr);
        if (tool)
            made.push_back(tool);
        return tool;
    }
    template <class Tool>
    static Tool* CloneOf(Tool* tool)
    {
        // The clone message answers with the new tool's pointer as an integer.
        return reinterpret_cast<Tool*>(tool->Send(MT_MSG_CLONE));
    }
    template <class Tool>
    Tool* Clone(Tool* tool)
    {
        Tool* clone = CloneOf(tool);
        made.push_back(clone);
        return clone;
    }

    // Ids given a NewStandIn factory in SetUp.
    std::vector<uint32_t> standIns;
    // Tools released in TearDown.
    std::vector<kglModelingTool*> made;
};

TEST_F(TransformRegistryTest, EveryToolAnswersFromItsPlace)
{
    // Tools that leave the kind and code 21 to the default procedure answer 0 (curve) and 1.
    const struct {
        int place;
        intptr_t toolId, kind, startMode, code21;
        uint32_t nameText, subgroupText;
        int32_t params;
    } cases[] = {
        {1, MT_Translate::kToolId, -1, 3, 0, 16607, 9017, 20},  {2, MT_Rotate::kToolId, -1, 3, 0, 16618, 9017, 13},
        {3, MT_Scale::kToolId, -1, 3, 0, 16626, 9017, 13},      {4, MT_ScaleFit::kToolId, 0, 1, 1, 17397, 9017, 13},
        {5, MT_Inspector::kToolId, -1, 3, 0, 16085, 0, 4},      {6, MT_Merge::kToolId, 0, 2, 1, 16450, 9007, 1},
        {7, MT_Merge1::kToolId, 0, 2, 1, 16451, 9007, 0},       {8, MT_Uncombine::kToolId, 0, 1, 1, 19120, 0, 0},
        {9, MT_ObjMirror::kToolId, 0, 2, 1, 16008, 9085, 6},    {10, MT_PSMirror::kToolId, 0, 2, 1, 22250, 9085, 5},
        {11, MT_Instance::kToolId, -1, 2, 0, 19900, 0, 1},      {37, MT_AA_Surface::kToolId, -1, 1, 0, 16365, 9013, 5},
        {38, MT_AA_Object::kToolId, -1, 1, 0, 16357, 9013, 3},  {39, MT_AA_3Points::kToolId, -1, 1, 0, 16351, 9013, 7},
        {40, MT_Align::kToolId, -1, 3, 0, 16874, 9015, 8},      {41, MT_AlignCurve::kToolId, -1, 3, 0, 16896, 9015, 10},
        {43, MT_MulObjPtEdit::kToolId, -1, 1, 1, 16628, 0, 4},
    };
    // Each row checks the place, the registry's answers, the text ids and the parameter count. It
    // then checks that a clone is a different tool with the same id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(kglToolRegistryIndexOf(int(c.toolId)), c.place);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_TOOL_ID), c.toolId);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_KIND), c.kind);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_START_MODE), c.startMode);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_CODE_21), c.code21);
        EXPECT_EQ(AnswerText(kglToolRegistrySend(c.place, MT_MSG_NAME)), NumberedText(c.nameText));
        EXPECT_EQ(AnswerText(kglToolRegistrySend(c.place, MT_MSG_SUBGROUP)), TextOrNone(c.subgroupText));
        kglMTParamArray params;
        kglToolRegistrySend(c.place, MT_MSG_PARAMETERS, kglMsgArg(&params));
        EXPECT_EQ(params.count, c.params);
        kglModelingTool* tool = kglToolRegistryCreate(c.place);
        ASSERT_NE(tool, nullptr);
        kglModelingTool* clone = CloneOf(tool);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, tool);
        EXPECT_EQ(clone->Send(MT_MSG_TOOL_ID), c.toolId);
        clone->Release();
        tool->Release();
    }
}

TEST_F(TransformRegistryTest, ToolFlagsOfTheObjectTools)
{
    // Per the table above, places 9, 10 and 11 hold MT_ObjMirror, MT_PSMirror and MT_Instance. The
    // first has no menu, the second skips scene drawing yet keeps its menu, and the third reports
    // points movable.
    EXPECT_EQ(kglToolRegistrySend(9, MT_MSG_NO_MENU), 1);
    EXPECT_EQ(kglToolRegistrySend(10, MT_MSG_SKIP_SCENE_DRAW), 1);
    EXPECT_EQ(kglToolRegistrySend(10, MT_MSG_NO_MENU), 0);
    EXPECT_EQ(kglToolRegistrySend(11, MT_MSG_POINTS_MOVABLE), 1);
}

// Each new tool and clone starts from the defaults, its parameters pointing at its own values.
TEST_F(TransformRegistryTest, MoveRotateAndScaleStartFresh)
{
    auto* move = Create<MT_Translate>();
    move->translation = {5, 5, 5, 1};
    move->radius = 9;
    // Values set on move must not reach a new tool or its clone. Radius defaults to 5, and each
    // parameter's value pointer must be the fresh tool's own field rather than move's.
    for (MT_Translate* fresh : {Create<MT_Translate>(), Clone(move)}) {
        EXPECT_NE(fresh, move);
        EXPECT_EQ(fresh->translation, (kglVector4{0, 0, 0, 1}));
        EXPECT_EQ(fresh->radius, 5.0);
        EXPECT_EQ(fresh->params[MT_Translate::TRANSLATION].value, &fresh->translation);
    }
    auto* rotate = Create<MT_Rotate>();
    rotate->angle = 45;
    auto* rotateClone = Clone(rotate);
    EXPECT_EQ(rotateClone->angle, 0);
    EXPECT_EQ(rotateClone->params[MT_Rotate::ANGLE].value, &rotateClone->angle);
    auto* scale = Create<MT_Scale>();
    scale->factor = 4;
    auto* scaleClone = Clone(scale);
    EXPECT_EQ(scaleClone->factor, 1.0);
    EXPECT_EQ(scaleClone->params[MT_Scale::FACTOR].value, &scaleClone->factor);
}

TEST_F(TransformRegistryTest, InspectorAndMirrorStartFresh)
{
    auto* inspector = Create<MT_Inspector>();
    kglMTParamArray params;
    // The inspector answers 1 to the parameter request, and its first item has a filter count of
    // 5.
    EXPECT_EQ(inspector->Send(MT_MSG_PARAMETERS, &params), 1);
    EXPECT_EQ(params.items[0].filterCount, 5);
    inspector->position = {1, 2, 3, 1};
    inspector->scale = 4;
    auto* inspectorClone = Clone(inspector);
    EXPECT_EQ(inspectorClone->position.x, 0);
    EXPECT_EQ(inspectorClone->position.y, 0);
    EXPECT_EQ(inspectorClone->position.z, 0);
    EXPECT_EQ(inspectorClone->scale, 1.0);
    // A clone inspects nothing, whatever its source held.
    EXPECT_EQ(inspectorClone->inspected, nullptr);

    auto* mirror = Create<MT_ObjMirror>();
    mirror->plane.origin = {4, 4, 4, 1};
    auto* mirrorClone = Clone(mirror);
    EXPECT_EQ(mirrorClone->plane.origin, (kglVector4{0, 0, 0, 1}));
    EXPECT_EQ(mirrorClone->params[MT_ObjMirror::ORIGIN].value, &mirrorClone->plane.origin);
    EXPECT_EQ(mirrorClone->Send(MT_MSG_PARAMETERS, &params), 1);
    // The unused choice carries exactly the hidden flag and no other.
    EXPECT_EQ(params.items[MT_ObjMirror::UNUSED_CHOICE].flags, uint32_t(MTP_FLAG_HIDDEN));
}

TEST_F(TransformRegistryTest, AlignToolsStartFresh)
{
    auto* align = Create<MT_Align>();
    align->randomMove = {1, 2, 3, 1};
    auto* alignClone = Clone(align);
    EXPECT_EQ(alignClone->randomMove, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(alignClone->params[MT_Align::RANDOM_MOVE].value, &alignClone->randomMove);
    // A clone's z axis and z reference default to 1.
    EXPECT_EQ(alignClone->axes[2], 1);
    EXPECT_EQ(alignClone->reference[2], 1);
    auto* surface = Create<MT_AA_Surface>();
    surface->u = 0.5;
    auto* surfaceClone = Clone(surface);
    EXPECT_EQ(surfaceClone->u, 0);
    EXPECT_EQ(surfaceClone->params[MT_AA_Surface::U].value, &surfaceClone->u);
}

TEST_F(TransformRegistryTest, PointEditorStartsFresh)
{
    auto* editor = Create<MT_MulObjPtEdit>();
    editor->points.Append({1, 2, 3, 1});
    auto* clone = Clone(editor);
    // The clone keeps none of the appended points.
    EXPECT_EQ(clone->points.GetCount(), 0u);
    EXPECT_EQ(clone->params[MT_MulObjPtEdit::POINTS].value, &clone->points);
    kglMTParamArray params;
    EXPECT_EQ(clone->Send(MT_MSG_PARAMETERS, &params), 1);
    ASSERT_EQ(params.count, 4);
    // The parameters are a point array, two buttons and a pick, and the pick is hidden.
    const int32_t types[] = {MTP_POINT, MTP_BUTTON, MTP_BUTTON, MTP_PICK};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(params.items[i].type, types[i]);
    EXPECT_EQ(params.items[0].isArray, 1);
    EXPECT_EQ(params.items[3].flags, MTP_FLAG_HIDDEN);
}

}  // namespace
