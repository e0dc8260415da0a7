// The tool registry: the built-in order with and without the solid-kernel inspectors, lookups by
// index and tool id, new instances, sub-menu texts, name counters and plug-in insertion.
#include "scene/history/kglToolRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/tests/kglTestFolder.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"

namespace {

constexpr int INSPECTOR_ID = 260;  // MT_PSInspector
constexpr int CPLANE_ID = 111;     // MT_CPlane
constexpr int MEASURE_ID = 102;    // MT_DistPtPt, the first tool of the group of text 8004 here

// Stands in for the text table with four ids. Any other id gives nullptr, which the registry turns
// into an empty sub-menu text.
const char16_t* Texts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {8004, u"Measure"}, {8013, u"Plug-in measure"}, {9015, u"Align"}, {9084, u"Inspectors"}};
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second;
}

// The settings file of a test folder with the inspector switch as given, and a text table.
class RegistryTest : public ::testing::Test {
protected:
    // The local-data folder is pointed at a fresh test folder, so each test starts without a
    // settings file. The fake text table is then installed.
    void SetUp() override
    {
        kglEnvironment env;
        env.localData.Set(kglWide(folder.Path()));
        kglSetEnvironment(env);
        kglSetTextLoader(Texts);
    }
    // Removes the text loader and restores a default environment, so later tests see neither.
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        kglSetEnvironment(kglEnvironment());
    }

    // Creates the folder that holds the settings file, then writes the inspector switch to it. The
    // write must report 1 for the test to go on.
    void SetInspectors(const char16_t* value)
    {
        std::filesystem::create_directories(std::filesystem::path(kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_SETTINGS))).parent_path());
        ASSERT_EQ(kglWritePrivateProfileString(u"PSTools", u"PSInspectorMTs", value, kglGetFolder(KGL_FOLDER_SETTINGS)), 1);
    }

    // This setup hook gives the first two measure tools the group "Measure", the text of 8004, so
    // that a plug-in insert has a measure group to find.
    static void MeasureGroup(kglTestTool& tool)
    {
        if (tool.toolId == MEASURE_ID || tool.toolId == MEASURE_ID + 1)
            tool.group = u"Measure";
    }

    kglTestFolder folder;
};

} // namespace

TEST_F(RegistryTest, TheInspectorSwitchDecidesTheCountAndTheIndicesAfterIt)
{
    struct Case {
        const char16_t* setting;
        int count, cplane, inspector;
    } cases[] = {{nullptr, 234, 231, -1}, {u"0", 234, 231, -1}, {u"1", 236, 233, 231}, {u"-5", 236, 233, 231}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? kglUtf16ToUtf8(c.setting) : "no setting");
        if (c.setting)
            SetInspectors(c.setting);
        kglTestToolRegistry registry;
        EXPECT_EQ(kglToolRegistryCount(), c.count);
        EXPECT_EQ(kglToolRegistryIndexOf(CPLANE_ID), c.cplane);
        EXPECT_EQ(kglToolRegistryIndexOf(INSPECTOR_ID), c.inspector);
        // Indices before 231 and the last record's id do not move with the switch, so only the
        // part after the inspectors shifts.
        EXPECT_EQ(kglToolRegistryIndexOf(0), 45);
        EXPECT_EQ(kglToolRegistryToolId(165), 246);
        EXPECT_EQ(kglToolRegistryToolId(0), 213);
        EXPECT_EQ(kglToolRegistryToolId(c.count - 1), 122);
        EXPECT_EQ(kglToolRegistryIndexOf(999), -1);
        EXPECT_EQ(kglToolRegistryToolId(c.count), -1);
        EXPECT_EQ(kglToolRegistryToolId(-1), -1);
        // Every prototype answers the id the registry lists for it.
        for (int i = 0; i < c.count; i++)
            ASSERT_EQ(kglToolRegistrySend(i, MT_MSG_TOOL_ID), kglToolRegistryToolId(i)) << i;
    }
}

TEST_F(RegistryTest, BuiltInToolsWithoutAFactoryAreLeftOut)
{
    // Without kglTestToolRegistry, no built-in tool has a factory, so Init registers none and
    // every lookup fails.
    kglToolRegistryInit();
    EXPECT_EQ(kglToolRegistryCount(), 0);
    EXPECT_EQ(kglToolRegistryIndexOf(0), -1);
    kglToolRegistryFree();
}

TEST_F(RegistryTest, CreateGivesNewInstancesNeverThePrototype)
{
    kglTestToolRegistry registry;
    int index = kglToolRegistryIndexOf(CPLANE_ID);
    // Each Create builds a separate instance that is not one of the registry's prototypes. Each is
    // released by the test.
    kglModelingTool* a = kglToolRegistryCreate(index);
    kglModelingTool* b = kglToolRegistryCreate(index);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (kglModelingTool* tool : {a, b}) {
        EXPECT_EQ(std::count(registry.prototypes.begin(), registry.prototypes.end(), tool), 0);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), CPLANE_ID);
        tool->Release();
    }
    kglModelingTool* byId = kglToolRegistryNewById(246);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->Send(MT_MSG_TOOL_ID), 246);
    byId->Release();

    // Indices outside 0 to count-1 and unknown ids give null, and Send to an invalid index gives
    // 0.
    EXPECT_EQ(kglToolRegistryCreate(kglToolRegistryCount()), nullptr);
    EXPECT_EQ(kglToolRegistryCreate(-1), nullptr);
    EXPECT_EQ(kglToolRegistryNewById(999), nullptr);
    EXPECT_EQ(kglToolRegistrySend(-1, MT_MSG_TOOL_ID), 0);
}

TEST_F(RegistryTest, SubMenuTextsComeFromTheTextTable)
{
    SetInspectors(u"1");
    kglTestToolRegistry registry;
    // Index 231 is the first inspector record when the switch is on. Index 45 has a text id the
    // table lacks, so its text is empty instead of null. Index 0 has no sub-menu, and -1 and 236,
    // which equals the count, are out of range.
    EXPECT_EQ(std::u16string(kglToolRegistryExtra(37)), u"Align");  // MT_AA_Surface, text 9015
    EXPECT_EQ(std::u16string(kglToolRegistryExtra(231)), u"Inspectors");
    EXPECT_EQ(std::u16string(kglToolRegistryExtra(45)), u"");  // a text the table lacks is empty
    EXPECT_EQ(kglToolRegistryExtra(0), nullptr);
    EXPECT_EQ(kglToolRegistryExtra(-1), nullptr);
    EXPECT_EQ(kglToolRegistryExtra(236), nullptr);
}

TEST_F(RegistryTest, CountersAreKeptPerRecordAndResetTogether)
{
    kglTestToolRegistry registry;
    kglToolRegistrySetCounter(3, 7);
    kglToolRegistrySetCounter(4, 2);
    // Setting a counter at -1 or at the count is ignored, and reading at those indices gives 0.
    kglToolRegistrySetCounter(-1, 9);
    kglToolRegistrySetCounter(kglToolRegistryCount(), 9);
    EXPECT_EQ(kglToolRegistryGetCounter(3), 7);
    EXPECT_EQ(kglToolRegistryGetCounter(4), 2);
    EXPECT_EQ(kglToolRegistryGetCounter(-1), 0);
    EXPECT_EQ(kglToolRegistryGetCounter(kglToolRegistryCount()), 0);
    kglToolRegistryResetCounters();
    EXPECT_EQ(kglToolRegistryGetCounter(3), 0);
    EXPECT_EQ(kglToolRegistryGetCounter(4), 0);
}

TEST_F(RegistryTest, PlugInToolsOfTheMeasureGroupGoBeforeItAndOthersAtTheEnd)
{
    // The number of live test tools is noted, to show afterwards that the registry did not release
    // the plug-in's tools.
    int live = kglTestTool::live;
    kglTestTool grouped(5001), other(5002);
    grouped.group = u"Plug-in measure";
    other.group = u"Something else";
    {
        kglTestToolRegistry registry(MeasureGroup);
        int count = kglToolRegistryCount();
        int measure = kglToolRegistryIndexOf(MEASURE_ID);

        EXPECT_EQ(kglToolRegistryInsert(&grouped), 1);
        // The grouped plug-in takes the first measure tool's index, and both measure tools move up
        // by one. The other plug-in goes at count+1, because the first insert already added a
        // record.
        EXPECT_EQ(kglToolRegistryIndexOf(5001), measure);
        EXPECT_EQ(kglToolRegistryIndexOf(MEASURE_ID), measure + 1);
        EXPECT_EQ(kglToolRegistryIndexOf(MEASURE_ID + 1), measure + 2);
        EXPECT_EQ(kglToolRegistryInsert(&other), 1);
        EXPECT_EQ(kglToolRegistryIndexOf(5002), count + 1);
        EXPECT_EQ(kglToolRegistryCount(), count + 2);
        // The id list stays parallel to the records.
        for (int i = 0; i < kglToolRegistryCount(); i++)
            ASSERT_EQ(kglToolRegistrySend(i, MT_MSG_TOOL_ID), kglToolRegistryToolId(i)) << i;
        // An inserted record has no sub-menu text and starts with its counter at 0.
        EXPECT_EQ(kglToolRegistryExtra(measure), nullptr);
        EXPECT_EQ(kglToolRegistryGetCounter(measure), 0);
    }
    // The registry released its own prototypes, not the plug-in's tools.
    EXPECT_EQ(kglTestTool::live, live + 2);
    EXPECT_EQ(kglToolRegistryCount(), 0);
    EXPECT_EQ(kglToolRegistryIndexOf(5001), -1);
}

TEST_F(RegistryTest, APlugInToolOfTheMeasureGroupWithoutMeasureToolsGoesAtTheEnd)
{
    // Without MeasureGroup, no built-in tool is in "Measure", so the grouped plug-in is appended
    // at the end.
    kglTestToolRegistry registry;
    kglTestTool grouped(5001);
    grouped.group = u"Plug-in measure";
    kglToolRegistryInsert(&grouped);
    EXPECT_EQ(kglToolRegistryIndexOf(5001), kglToolRegistryCount() - 1);
}

TEST_F(RegistryTest, EmptyGroupTextsMatchNoGroup)
{
    // Without the texts 8013 and 8004 both are empty: a plug-in tool with an empty group is no
    // member of either and goes to the end, not before the first groupless built-in tool.
    kglSetTextLoader(nullptr);
    kglTestToolRegistry registry([](kglTestTool& tool) {
        if (tool.toolId == MEASURE_ID)
            tool.group = u"";
    });
    kglTestTool empty(5003);
    empty.group = u"";
    kglToolRegistryInsert(&empty);
    EXPECT_EQ(kglToolRegistryIndexOf(5003), kglToolRegistryCount() - 1);
}
