// The Dxf plug-in as the host meets it: its answers to the plug-in messages, its two filters'
// answers, and the frame of an import up to the reader (names, cancel, files that are missing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/kglPlugin.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglWorld.h"
#include "PlugIns/Dxf/tests/DxfTestConfig.h"
#include "core/kglMatrix44.h"
#include "PlugIns/kglPluginImportPost.h"
#include "scene/kglWorldServer.h"
#include "scene/kglLeafKernel.h"

namespace {

// Hands the plug-in the host's own service for each id and ignores the two other arguments.
void* HostResolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

// A nonzero answer is read as a UTF-16 string pointer. Zero becomes "(null)", so missing strings
// still compare readably.
std::u16string Text(uintptr_t answer) { return answer ? reinterpret_cast<const char16_t*>(answer) : u"(null)"; }

TEST(DxfPlugin, ListsItsFiltersAndHosts)
{
    kglPluginList list;
    // The filters message fills list and answers 0, with the export filter first.
    EXPECT_EQ(kglPluginProc(PLUGIN_MSG_FILE_FILTERS, reinterpret_cast<intptr_t>(&list), 0), 0);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0], static_cast<kglFileFilter*>(&dxfExportFilter));
    EXPECT_EQ(list.items[1], static_cast<kglFileFilter*>(&dxfImportFilter));
    EXPECT_EQ(kglPluginProc(PLUGIN_MSG_HOSTS, reinterpret_cast<intptr_t>(&list), 0), 0);
    ASSERT_EQ(list.count, 3);
    // For the hosts message, items holds 32-bit host ids rather than filter pointers.
    const auto* ids = reinterpret_cast<const int32_t*>(list.items);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 1);
    // These other message numbers also answer 0 when given the same list.
    for (int message : {0, 1, 7, 8})
        EXPECT_EQ(kglPluginProc(message, reinterpret_cast<intptr_t>(&list), 0), 0) << message;
    EXPECT_EQ(Text(kglPluginProc(PLUGIN_MSG_ABOUT, 0, 0)), u"");  // no string table natively
}

TEST(DxfPlugin, OptionsLiveFromAttachToDetach)
{
    // Reason 1 creates the global options with units 3 and solids off. Reason 0 leaves the pointer
    // null.
    EXPECT_EQ(kglPluginDllMain(nullptr, 1, nullptr), 1);
    ASSERT_NE(dxfImportOptions, nullptr);
    EXPECT_EQ(dxfImportOptions->units, 3);
    EXPECT_EQ(dxfImportOptions->solids3d, 0);
    EXPECT_EQ(kglPluginDllMain(nullptr, 0, nullptr), 1);
    EXPECT_EQ(dxfImportOptions, nullptr);
}

TEST(DxfPlugin, FiltersAnswerTheHostsQuestions)
{
    struct Case {
        kglFileFilter* filter;
        uint32_t code;
        uintptr_t object;
        std::u16string text;
    };
    // The object argument picks which filter answers with text: export only for 1, import only for
    // 0. Otherwise the answer is a null pointer.
    const Case texts[] = {
        {&dxfExportFilter, FF_OP_DESCRIPTION, 1, u"AutoCAD ASCII (.dxf)"},
        {&dxfExportFilter, FF_OP_DESCRIPTION, 0, u"(null)"},
        {&dxfExportFilter, FF_OP_EXTENSIONS, 1, u"dxf"},
        {&dxfImportFilter, FF_OP_DESCRIPTION, 0, u"AutoCAD Drawing Exchange (.dxf)"},
        {&dxfImportFilter, FF_OP_DESCRIPTION, 1, u"(null)"},
        {&dxfImportFilter, FF_OP_EXTENSIONS, 0, u"dxf"},
        {&dxfImportFilter, FF_OP_EXTENSIONS, 1, u"(null)"},
    };
    for (const Case& c : texts)
        EXPECT_EQ(Text(c.filter->Do(c.code, c.object, 0)), c.text) << c.code;
    // "dxf" fills indices 0 to 2 and is ended by a zero at 3. A second zero at 4 closes the list.
    EXPECT_EQ(reinterpret_cast<const char16_t*>(dxfExportFilter.Do(FF_OP_EXTENSIONS, 1, 0))[4], 0);  // list end

    // Export answers file mode 0 and import answers 1. Their ids, 5 and 6, are fixed.
    EXPECT_EQ(dxfExportFilter.Do(FF_OP_FILE_MODE, 0, 0), 0u);
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_FILE_MODE, 0, 0), 1u);
    EXPECT_EQ(dxfExportFilter.Do(FF_OP_FILTER_ID, 0, 0), 5u);
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_FILTER_ID, 0, 0), 6u);
    // Codes a filter does not answer give 0.
    for (uint32_t code : {1u, 7u, 9u})
        EXPECT_EQ(dxfExportFilter.Do(code, 0, 0), 0u) << code;
    for (uint32_t code : {0u, 7u, 9u})
        EXPECT_EQ(dxfImportFilter.Do(code, 0, 0), 0u) << code;
}

TEST(DxfPlugin, ImportGroupIsNamedAfterTheFile)
{
    struct Case {
        const char16_t* path;
        std::u16string name;
    };
    // The name is the part after the last separator of either kind, with its case kept, plus "
    // (DXF ASCII)". A path with no separator gives just "DXF".
    const Case cases[] = {
        {u"/home/u/plan.dxf", u"plan.dxf (DXF ASCII)"},
        {u"Z:\\drawings\\Part 2.DXF", u"Part 2.DXF (DXF ASCII)"},
        {u"C:\\a/b\\c.dxf", u"c.dxf (DXF ASCII)"},
        {u"bare.dxf", u"DXF"},
    };
    for (const Case& c : cases) {
        kglString name;
        DxfImportGroupName(c.path, &name);
        EXPECT_EQ(std::u16string(name.View()), c.name);
    }
}

class DxfImportFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the leaf kernels, attaches the plug-in with the test resolver, then dispatches
        // process attach.
        kglInitBuiltInLeafKernels();
        kglPluginProc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&HostResolver), 0);
        kglPluginDispatch(PLUGIN_MSG_PROCESS_ATTACH, 0, 0);
    }
    void TearDown() override
    {
        // Clears any dialog hooks a test installed, detaches, and attaches again with a null
        // resolver, so no host state carries into the next test.
        dxfUserInterface = DxfUserInterface();
        kglPluginDispatch(PLUGIN_MSG_PROCESS_DETACH, 0, 0);
        kglPluginProc(PLUGIN_MSG_ATTACH, 0, 0);
    }
    // A drawing of a line and a circle about (5, 5) of radius 2 on the layer "Walls".
    std::u16string Drawing()
    {
        // The line runs from (0, 0, 0) to (10, 5, 0) on layer 0. The file is written into the
        // config folder and its path returned as UTF-16.
        kglTestFolder::Write(config / "plan.dxf",
                             "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
                             "0\nCIRCLE\n8\nWalls\n10\n5\n20\n5\n30\n0\n40\n2\n0\nENDSEC\n0\nEOF\n");
        kglString path;
        path.SetUtf8((config / "plan.dxf").c_str());
        return std::u16string(path.View());
    }
    kglNode* Child(kglNode* group, intptr_t i)
    {
        // The answer to the get-child message is the node pointer carried as an integer.
        return reinterpret_cast<kglNode*>(group->Send(NODE_MSG_GET_CHILD, i));
    }
    uintptr_t Import(const char16_t* path)
    {
        // The object argument is the target group, here the root, and the next argument is the
        // file path.
        return dxfImportFilter.Do(FF_OP_IMPORT, reinterpret_cast<uintptr_t>(world.GetRootGroup()),
                                  reinterpret_cast<uintptr_t>(path));
    }

    kglWorld world;
    DxfTestConfig config;
};

TEST_F(DxfImportFrame, ReadsTheFileIntoANewGroupAndPostProcessesIt)
{
    const std::u16string path = Drawing();
    kglGroup* root = world.GetRootGroup();
    // Counting the children first lets the new group be found at the end.
    const intptr_t children = root->Send(NODE_MSG_CHILD_COUNT);
    ASSERT_EQ(Import(path.c_str()), 1u);
    ASSERT_EQ(root->Send(NODE_MSG_CHILD_COUNT), children + 1);
    kglNode* group = Child(root, children);
    EXPECT_EQ(std::u16string(reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME))->View()),
              u"plan.dxf (DXF ASCII)");
    ASSERT_EQ(group->Send(NODE_MSG_CHILD_COUNT), 2);
    kglMatrix44 circle;  // re-centred: the circle's pivot sits at its centre
    Child(group, 1)->Send(NODE_MSG_GET_GLOBAL_MATRIX, &circle, 0);
    // m[12] and m[13] hold the circle's translation, which equals its centre (5, 5).
    EXPECT_NEAR(circle.m[12], 5, 1e-9);
    EXPECT_NEAR(circle.m[13], 5, 1e-9);
    EXPECT_EQ(kglImportSettings.value, 1.0f);
    EXPECT_EQ(*world.GetUnit(), 3);  // the document takes the file's units
}

// The world server the application gives the world, recording what a load collects.
class CollectingServer final : public kglWorldServer {
public:
    void Clear() override { collected.clear(); }
    void CollectNode(kglNode* node) override { collected.push_back(node); }
    int SelectListed() override { return 0; }
    kglNode* GetCurrentViewObject() override { return nullptr; }
    kglRenderSettings* GetRenderSettings(kglRenderSettings* out) override { return out; }
    void GetBackgroundColours(uintptr_t, kglVector4*, kglVector4*) override {}
    // Nodes in the order CollectNode received them; Clear empties the list.
    std::vector<kglNode*> collected;
};

TEST_F(DxfImportFrame, ALoadThatSelectsWhatItReadsCollectsTheDrawingsGroup)
{
    const std::u16string path = Drawing();
    CollectingServer server;
    world.worldServer = &server;
    ASSERT_EQ(Import(path.c_str()), 1u);
    // A load without the select flag collects nothing.
    EXPECT_TRUE(server.collected.empty());
    world.loadFlags = WORLD_LOAD_SELECT;
    ASSERT_EQ(Import(path.c_str()), 1u);
    kglGroup* root = world.GetRootGroup();
    // With WORLD_LOAD_SELECT exactly one node is collected: the group this second import appended
    // last to the root.
    EXPECT_EQ(server.collected, std::vector<kglNode*>{Child(root, root->Send(NODE_MSG_CHILD_COUNT) - 1)});
    // Cleared so the world keeps no pointer to this local server after the test.
    world.worldServer = nullptr;
}

TEST_F(DxfImportFrame, AKeptDocumentUnitIsOfferedTheConversion)
{
    static int asked = 0;
    // The counter is static because a lambda without captures is needed to convert to the hook's
    // function pointer. The hook counts questions and answers yes.
    dxfUserInterface.askYesNo = [](uintptr_t, const char16_t*, const char16_t*) { return ++asked, 1; };
    const std::u16string path = Drawing();
    *world.GetUnit() = 1;  // metres; the file is read in millimetres
    // With this load flag and the document unit set to 1, the import asks once and, answered yes,
    // keeps the document's unit.
    world.loadFlags = 0x20;
    ASSERT_EQ(Import(path.c_str()), 1u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(*world.GetUnit(), 1);
    kglNode* group = Child(world.GetRootGroup(), world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT) - 1);
    kglMatrix44 circle;  // the circle's centre scaled from millimetres to metres
    Child(group, 1)->Send(NODE_MSG_GET_GLOBAL_MATRIX, &circle, 0);
    // A centre of 5 millimetres becomes 5 / 1000 = 0.005 metres.
    EXPECT_NEAR(circle.m[12], 0.005, 1e-7);
    EXPECT_EQ(kglImportSettings.value, 1.0f);
    EXPECT_EQ(kglImportSettings.scaleMode, 0);
}

TEST_F(DxfImportFrame, CancelInTheDialogIsNoFailureToReport)
{
    static int shown = 0;
    // The dialog hook counts its showings and returns 0, which the import takes as cancel.
    dxfUserInterface.importDialog = [](uintptr_t, DxfImportOptions*) { return ++shown, 0; };
    EXPECT_EQ(Import(u"/nowhere/a.dxf"), 0u);
    EXPECT_EQ(shown, 1);
    // A cancel leaves the error-text answer at all bits set, unlike the 0 of a plain failure.
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));

    world.loadFlags = 0x80;  // the host asks for no dialog
    EXPECT_EQ(Import(u"/nowhere/a.dxf"), 0u);
    // The dialog was not shown again, and the error text holds no cancel.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), 0u);
}

TEST_F(DxfImportFrame, NothingToImportAnswersZeroAndAddsNothing)
{
    const intptr_t children = world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT);
    // A null target group, a null path and a missing file each answer 0, leave no error text and
    // add no child.
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_IMPORT, 0, reinterpret_cast<uintptr_t>(u"/a.dxf")), 0u);
    EXPECT_EQ(Import(nullptr), 0u);
    EXPECT_EQ(Import(u"/nowhere/missing.dxf"), 0u);
    EXPECT_EQ(dxfImportFilter.Do(FF_OP_ERROR_TEXT, 0, 0), 0u);
    EXPECT_EQ(world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT), children);
}

}  // namespace
