// The alignment tools in the registry the program's registration builds, every other built-in
// tool stood in for so that the table's places are all filled: their places, identity, names,
// parameter counts and fresh clones.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_AA_3Points.h"
#include "tools/transform/MT_AA_Object.h"
#include "tools/transform/MT_AA_Surface.h"
#include "tools/transform/MT_Align.h"
#include "tools/transform/kglTransformTools.h"

namespace {

constexpr uint32_t kAlignStandInIds = 1024;

const char16_t* AlignTexts(uint32_t id)
{
    // Only these text ids have a text. Any other id gives nullptr, which AnswerText turns into an
    // empty string.
    static const std::map<uint32_t, const char16_t*> texts = {{16365, u"Align to surface"},
                                                              {16357, u"Align to object"},
                                                              {16351, u"Align to 3 points"},
                                                              {16874, u"Align to global axes"},
                                                              {9013, u"Align to frame"},
                                                              {9015, u"Align"}};
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second;
}

kglModelingTool* AlignStandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

std::u16string AnswerText(intptr_t answer)
{
    // The registry returns a text as its address inside the intptr_t answer.
    const auto* text = reinterpret_cast<const char16_t*>(answer);
    return text ? text : u"";
}

class AlignRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factories are all set before kglToolRegistryInit, which builds the table from them.
        // The text loader is set afterwards.
        for (uint32_t id = 0; id < kAlignStandInIds; id++)
            kglToolRegistrySetFactory(id, AlignStandIn);
        kglSetTransformToolFactories();
        kglToolRegistryInit();
        kglSetTextLoader(AlignTexts);
    }
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        // The registry is freed and every factory cleared, so the next test starts from an empty
        // table.
        kglToolRegistryFree();
        for (uint32_t id = 0; id < kAlignStandInIds; id++)
            kglToolRegistrySetFactory(id, nullptr);
    }
};

TEST_F(AlignRegistryTest, PlacesThirtySevenToFortyAreTheAlignmentTools)
{
    const struct {
        int place;
        intptr_t toolId;
        const char16_t* name;
        const char16_t* subgroup;
        intptr_t startMode;
        int32_t params;
    } cases[] = {
        {37, MT_AA_Surface::kToolId, u"Align to surface", u"Align to frame", 1, 5},
        {38, MT_AA_Object::kToolId, u"Align to object", u"Align to frame", 1, 3},
        {39, MT_AA_3Points::kToolId, u"Align to 3 points", u"Align to frame", 1, 7},
        {40, MT_Align::kToolId, u"Align to global axes", u"Align", 3, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // The id and the place are checked in both directions: the place found from the id, and
        // the id reported by the tool at that place.
        EXPECT_EQ(kglToolRegistryIndexOf(int(c.toolId)), c.place);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_TOOL_ID), c.toolId);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_KIND), -1);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_START_MODE), c.startMode);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_CODE_21), 0);
        EXPECT_EQ(AnswerText(kglToolRegistrySend(c.place, MT_MSG_NAME)), c.name);
        EXPECT_EQ(AnswerText(kglToolRegistrySend(c.place, MT_MSG_SUBGROUP)), c.subgroup);
        kglMTParamArray params;
        // The tool fills the parameter array, answers 1, and reports its parameter count in
        // params.count.
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_PARAMETERS, kglMsgArg(&params)), 1);
        EXPECT_EQ(params.count, c.params);
    }
}

// A clone starts from the defaults, its parameters pointing at its own values.
TEST_F(AlignRegistryTest, ClonesStartFromTheDefaults)
{
    // Place 40 is MT_Align, which is why the static_cast is used.
    auto* align = static_cast<MT_Align*>(kglToolRegistryCreate(40));
    align->randomMove = {1, 2, 3, 1};
    auto* alignClone = reinterpret_cast<MT_Align*>(align->Send(MT_MSG_CLONE));
    // The clone ignores the randomMove set on the original and starts from (0, 0, 0, 1).
    EXPECT_EQ(alignClone->randomMove, kglVector4(0, 0, 0, 1));
    // The clone's parameter points at the clone's own field, not at the original's.
    EXPECT_EQ(alignClone->params[MT_Align::RANDOM_MOVE].value, &alignClone->randomMove);
    EXPECT_EQ(alignClone->axes[2], 1);
    EXPECT_EQ(alignClone->reference[2], 1);
    auto* surface = static_cast<MT_AA_Surface*>(kglToolRegistryCreate(37));
    surface->u = 0.5;
    auto* surfaceClone = reinterpret_cast<MT_AA_Surface*>(surface->Send(MT_MSG_CLONE));
    EXPECT_EQ(surfaceClone->u, 0);
    EXPECT_EQ(surfaceClone->params[MT_AA_Surface::U].value, &surfaceClone->u);
    // The two created tools and the two clones are each released separately.
    for (kglModelingTool* tool : {static_cast<kglModelingTool*>(align), static_cast<kglModelingTool*>(alignClone),
                                  static_cast<kglModelingTool*>(surface), static_cast<kglModelingTool*>(surfaceClone)})
        tool->Release();
}

}  // namespace
