// The Dwg plug-in as the host meets it: its answers to the plug-in messages and its filter's
// answers, the import options in "DWG.ini", and the frame of an import around the reader.
#include <gtest/gtest.h>

#include <string>

#include "PlugIns/Dwg/DwgPlugin.h"
#include "PlugIns/Dwg/tests/DwgTestConfig.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/kglPlugin.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Resolves each host service the plug-in asks for through kglHostService. The two trailing
// arguments are ignored.
void* HostResolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

// Turns a filter answer, a pointer to UTF-16 text, into a string. A zero answer becomes "(null)",
// so that "no answer" can be compared as text too.
std::u16string Text(uintptr_t answer) { return answer ? reinterpret_cast<const char16_t*>(answer) : u"(null)"; }

TEST(DwgPlugin, ListsItsFilterAndHosts)
{
    kglPluginList list;
    // The file-filter message is expected to report a single filter, the Dwg import filter itself.
    EXPECT_EQ(kglPluginProc(PLUGIN_MSG_FILE_FILTERS, reinterpret_cast<intptr_t>(&list), 0), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0], static_cast<kglFileFilter*>(&dwgImportFilter));
    EXPECT_EQ(kglPluginProc(PLUGIN_MSG_HOSTS, reinterpret_cast<intptr_t>(&list), 0), 0);
    ASSERT_EQ(list.count, 3);
    // For the hosts message the list items are read as int32 ids rather than pointers. Only the
    // first and third of the three ids are checked.
    const auto* ids = reinterpret_cast<const int32_t*>(list.items);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[2], 1);
    // Messages that the plug-in does not act on are expected to return 0.
    for (int message : {0, 1, 7, 8})
        EXPECT_EQ(kglPluginProc(message, reinterpret_cast<intptr_t>(&list), 0), 0) << message;
}

TEST(DwgPlugin, TheFilterAnswersTheHostsQuestions)
{
    EXPECT_EQ(Text(dwgImportFilter.Do(FF_OP_DESCRIPTION, 0, 0)), u"AutoCAD Drawing (.dwg)");
    // Index 1 has no description, because the filter offers a single description.
    EXPECT_EQ(Text(dwgImportFilter.Do(FF_OP_DESCRIPTION, 1, 0)), u"(null)");
    EXPECT_EQ(Text(dwgImportFilter.Do(FF_OP_EXTENSIONS, 0, 0)), u"dwg");
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_FILE_MODE, 0, 0), 1u);
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_FILTER_ID, 0, 0), 16u);
    for (uint32_t code : {0u, 7u, 9u})
        EXPECT_EQ(dwgImportFilter.Do(code, 0, 0), 0u) << code;
}

TEST(DwgPlugin, ImportGroupIsNamedAfterTheFile)
{
    // The group is named after the file: everything after the last '/' or '\', followed by "
    // (DWG)". A path with no separator yields just "DWG".
    const std::pair<const char16_t*, std::u16string> cases[] = {
        {u"/home/u/plan.dwg", u"plan.dwg (DWG)"},
        {u"Z:\\drawings\\Part 2.DWG", u"Part 2.DWG (DWG)"},
        {u"bare.dwg", u"DWG"},
    };
    for (const auto& [path, expected] : cases) {
        kglString name;
        DwgImportGroupName(path, &name);
        EXPECT_EQ(std::u16string(name.View()), expected);
    }
}

TEST(DwgPlugin, EntitySwitchesInTheSettingsFile)
{
    DwgTestConfig config;
    DwgImportOptions options;
    // Each character of the Entity value is one of the 13 entity switches, in order.
    config.WriteSettings("[ImportDWG]\r\nEntity=1011100000001\r\n");
    options.Load();
    const int expected[13] = {1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(expected[i], *options.Flag(i)) << i;
    for (int i = 0; i < 13; i++)
        *options.Flag(i) = 0;
    EXPECT_FALSE(options.AnyEntity());
    ASSERT_EQ(1, options.Save());
    // Save writes the switches back in the same form: one '0' or '1' per switch, 13 in all.
    EXPECT_NE(std::string::npos, config.ReadSettings().find("Entity=0000000000000\r\n"));
    config.WriteSettings("");
    options.Load();  // the default: every switch on
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(1, *options.Flag(i)) << i;
}

// The fixture attaches the plug-in to a resolver backed by the built-in host services and sends
// the process-attach message. It also replaces the warning hook with a counter. TearDown undoes
// these steps in reverse order.
class DwgImportFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitBuiltInLeafKernels();
        kglPluginProc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&HostResolver), 0);
        kglPluginDispatch(PLUGIN_MSG_PROCESS_ATTACH, 0, 0);
        warnings = 0;
        // The hook is a captureless lambda, so it cannot reach the fixture instance. That is why
        // warnings is static.
        dwgUserInterface.warn = [](uintptr_t, const char16_t*) { ++warnings; };
    }
    void TearDown() override
    {
        // Restores the default user interface, so that later tests do not run with the counting
        // hook or a stubbed dialog.
        dwgUserInterface = DwgUserInterface();
        kglPluginDispatch(PLUGIN_MSG_PROCESS_DETACH, 0, 0);
        kglPluginProc(PLUGIN_MSG_ATTACH, 0, 0);
    }
    std::u16string Write(const std::string& bytes)
    {
        // The drawing is written as plan.dwg in the test's folder. The returned UTF-16 path is the
        // form the import operation takes.
        kglTestFolder::Write(config / "plan.dwg", bytes);
        kglString path;
        path.SetUtf8((config / "plan.dwg").c_str());
        return std::u16string(path.View());
    }
    uintptr_t Import(const std::u16string& path)
    {
        // The import takes the target group and the path as two pointer-sized arguments. The path
        // must stay alive until Do returns.
        return dwgImportFilter.Do(FF_OP_IMPORT, reinterpret_cast<uintptr_t>(world.GetRootGroup()),
                                  reinterpret_cast<uintptr_t>(path.c_str()));
    }
    kglNode* LastGroup()
    {
        kglGroup* root = world.GetRootGroup();
        // Each import adds its group as the last child of the root, so the newest group is found
        // at index count − 1.
        return reinterpret_cast<kglNode*>(root->Send(NODE_MSG_GET_CHILD, root->Send(NODE_MSG_CHILD_COUNT) - 1));
    }

    static int warnings;
    kglWorld world;
    DwgTestConfig config;
};

int DwgImportFrame::warnings = 0;

TEST_F(DwgImportFrame, ReadsTheFileIntoANewGroupAndPostProcessesIt)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    w.AddCircle({layer}, {5, 5, 0}, 2);
    ASSERT_EQ(Import(Write(w.File())), 1u);
    kglNode* group = LastGroup();
    EXPECT_EQ(std::u16string(reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME))->View()),
              u"plan.dwg (DWG)");
    ASSERT_EQ(group->Send(NODE_MSG_CHILD_COUNT), 1);
    kglMatrix44 circle;  // re-centred: the circle's pivot sits at its centre
    reinterpret_cast<kglNode*>(group->Send(NODE_MSG_GET_CHILD, 0))->Send(NODE_MSG_GET_GLOBAL_MATRIX, &circle, 0);
    // Entries 12 and 13 are the x and y translation. The circle centred at (5, 5) is expected to
    // move its pivot there.
    EXPECT_NEAR(circle.m[12], 5, kDwgTolerance);
    EXPECT_NEAR(circle.m[13], 5, kDwgTolerance);
}

TEST_F(DwgImportFrame, AReleaseNotReadIsWarnedOnceAndReportedAsCancelled)
{
    // AC1018 is a release the reader rejects, so the import fails.
    const std::u16string path = Write(DwgDrawing("AC1018").File());
    EXPECT_EQ(Import(path), 0u);
    EXPECT_EQ(warnings, 1);
    // An error text of -1 tells the host that the failure has already been handled, so the host
    // shows no message of its own.
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));
    world.loadFlags = 0x80;  // no dialog or box: silent, still reported as handled
    EXPECT_EQ(Import(path), 0u);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));
    // Not a DWG file: the host reports it, and the group stays empty.
    EXPECT_EQ(Import(Write("AB1015 and more")), 0u);
    // Here the error text is 0, so reporting a file that is not DWG is left to the host.
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), 0u);
    EXPECT_EQ(LastGroup()->Send(NODE_MSG_CHILD_COUNT), 0);
}

TEST_F(DwgImportFrame, CancelInTheDialogAndNothingToImport)
{
    static int shown = 0;
    // The comma expression counts each showing of the dialog and then returns 0, which the filter
    // takes as Cancel.
    dwgUserInterface.importDialog = [](uintptr_t, DwgImportOptions*) { return ++shown, 0; };
    EXPECT_EQ(Import(u"/nowhere/a.dwg"), 0u);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));
    world.loadFlags = 0x80;
    const intptr_t children = world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT);
    // With the 0x80 load flag set, no dialog is shown. The missing file then fails on its own.
    EXPECT_EQ(Import(u"/nowhere/missing.dwg"), 0u);
    // A null target group is also expected to fail with 0.
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_IMPORT, 0, reinterpret_cast<uintptr_t>(u"/a.dwg")), 0u);
    EXPECT_EQ(dwgImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), 0u);
    // None of the failed imports may leave a new group under the root.
    EXPECT_EQ(world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT), children);
}

}  // namespace
