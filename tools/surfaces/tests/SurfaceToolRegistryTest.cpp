// The surface tools' places in the registry the program's registration builds, every other
// built-in tool stood in for so that the table's places are all filled, and the answers they
// share there.
#include "scene/testing/kglTestTool.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

// One expected entry: the registry index of a tool id, the group text the tool answers, whether it
// stays out of the menus, and optionally its name.
struct Place {
    int place;
    int toolId;
    const char16_t* group;
    bool outOfMenus = false;
    const char16_t* name = nullptr;  // checked when given
};
// Tool 36 sits just before the surface places yet answers the Curves group. Several tools share a
// name such as Skin or Planar fill and are told apart by id and place.
const Place surfacePlaces[] = {{98, 36, u"Curves", true},
                               {108, 29, u"Surfaces"},
                               {109, 30, u"Surfaces"},
                               {110, 31, u"Surfaces"},
                               {111, 13, u"Surfaces"},
                               {112, 14, u"Surfaces"},
                               {113, 15, u"Surfaces"},
                               {114, 66, u"Surfaces"},
                               {115, 64, u"Surfaces"},
                               {116, 2, u"Surfaces"},
                               {117, 179, u"Surfaces"},
                               {118, 16, u"Surfaces"},
                               {119, 218, u"Surfaces"},
                               {124, 19, u"Surfaces", true, u"Skin"},
                               {125, 195, u"Surfaces", true, u"Skin"},
                               {126, 209, u"Surfaces", true, u"Skin"},
                               {127, 222, u"Surfaces", false, u"Skin"},
                               {128, 61, u"Surfaces", true},
                               {129, 210, u"Surfaces", true},
                               {130, 223, u"Surfaces", false},
                               {131, 20, u"Surfaces"},
                               {132, 42, u"Surfaces", true},
                               {133, 224, u"Surfaces"},
                               {134, 217, u"Surfaces"},
                               {139, 46, u"Surfaces", true, u"Planar fill"},
                               {140, 198, u"Surfaces", false, u"Planar fill"},
                               {176, 73, u"Surfaces"},
                               {201, 113, u"Point clouds"}};

// The factory for every id returns a test tool that only reports that id. The second argument is
// ignored.
kglModelingTool* StandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

class FullRegistry : public SurfaceToolTest {
protected:
    void SetUp() override
    {
        for (uint32_t id = 0; id < 1024; id++)
            kglToolRegistrySetFactory(id, StandIn);
        SurfaceToolTest::SetUp();
    }
    void TearDown() override
    {
        SurfaceToolTest::TearDown();
        for (uint32_t id = 0; id < 1024; id++)
            kglToolRegistrySetFactory(id, nullptr);
    }
};

TEST_F(FullRegistry, TheProgramsRegistrationPutsTheSurfaceToolsInTheirPlaces)
{
    for (const Place& p : surfacePlaces) {
        SCOPED_TRACE(p.toolId);
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), p.toolId);
        // Every listed tool answers start mode 2.
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_GROUP))), p.group);
        EXPECT_EQ(tool->Send(MT_MSG_NO_MENU), p.outOfMenus);
        if (p.name)
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_NAME))), p.name);
        // Each created tool is released inside the loop. A failing ASSERT above ends the test
        // before this line is reached.
        tool->Release();
    }
    // Ids 32 and 33 have no place in the registry and answer -1.
    for (int placeholder : {32, 33})
        EXPECT_EQ(kglToolRegistryIndexOf(placeholder), -1);
}

}  // namespace
