// The host-service resolver, its factories, the renderer table and the object factory kglMain,
// as a plug-in reaches them.
#include "scene/kglHostService.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglVersion.h"
#include "core/tests/kglTestFolder.h"
#include "kits/img/kglImage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglMainFactories.h"
#include "scene/kglRendLightInfo.h"
#include "scene/kglRendShaderParam.h"
#include "scene/kglTreeWalker.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/FreshProcess.h"
#include "scene/tests/kglTestRenderer.h"

namespace {

// Casts the address kglHostService gives for an id to the function type F. The caller must choose
// the signature that belongs to that id.
template <class F>
F Service(int id) {
    return reinterpret_cast<F>(kglHostService(id));
}

// An application with a document, a server over it and a renderer, installed for one test.
class TestApplication final : public kglApplication {
public:
    // Points world at its own document and installs itself as the application. The destructor
    // uninstalls it, so each instance must live only within its test.
    TestApplication() {
        world = &document;
        kglSetApplication(this);
    }
    ~TestApplication() { kglSetApplication(nullptr); }
    kglModelingServer* GetModelingServer() override { return &server; }
    // Counts EndActiveTool calls, which the NewTool test checks.
    void EndActiveTool() override { endedTools++; }

    kglWorld document;
    // Declared after document, so the document is already constructed when the server is built
    // over it.
    kglHeadlessModelingServer server{&document};
    int endedTools = 0;
};

}  // namespace

TEST(HostService, EveryIdAnswersAnAddressAndNoOtherDoes) {
    EXPECT_EQ(kglHostService(24), nullptr);
    EXPECT_EQ(kglHostService(-1), nullptr);
    // Every id from 0 to KGL_HS_COUNT - 1 has an address, while -1 and 24 answer null.
    for (int id = 0; id < KGL_HS_COUNT; id++) EXPECT_NE(kglHostService(id), nullptr) << id;
    EXPECT_EQ(Service<uint32_t (*)()>(KGL_HS_GET_FILE_VERSION)(), 0x0E000F81u);
    EXPECT_EQ(Service<kglMain* (*)()>(KGL_HS_GET_MAIN)(), kglGetMain());
    // Services of libraries not linked here answer 0.
    EXPECT_EQ(Service<intptr_t (*)()>(KGL_HS_BUILD_LOOP_SEGMENTS)(), 0);
    EXPECT_EQ(Service<intptr_t (*)()>(KGL_HS_FREE_PK_ENTITIES)(), 0);
    EXPECT_EQ(Service<uintptr_t (*)()>(KGL_HS_GET_MAIN_WINDOW)(), 0u);
    // Filled reports whether a real implementation stands behind an id. Unlinked services still
    // have an address, but it answers 0.
    EXPECT_FALSE(kglHostServiceFilled(KGL_HS_BUILD_LOOP_SEGMENTS));
    EXPECT_TRUE(kglHostServiceFilled(KGL_HS_NEW_GROUP));
    EXPECT_FALSE(kglHostServiceFilled(KGL_HS_COUNT));
}

TEST(HostService, GroupsAreNumberedFromOneInEveryRun) {
    // A fresh process restarts the group counter. The service and NewGroup share it, giving #1 and
    // then #2.
    kglInFreshProcess([] {
        auto newGroup = Service<kglGroup* (*)()>(KGL_HS_NEW_GROUP);
        kglGroup* a = newGroup();
        kglGroup* b = kglGetMain()->NewGroup();
        EXPECT_TRUE(a->name.EqualsText(u"Group #1"));
        EXPECT_TRUE(b->name.EqualsText(u"Group #2"));
        EXPECT_TRUE(a->IsGroup());
        EXPECT_EQ(a->children.GetCount(), 0u);
        delete a;
        delete b;
    });
}

TEST(HostService, ParameterArraysComeConstructed) {
    auto newArray = Service<kglMTParameter* (*)(uint32_t)>(KGL_HS_NEW_PARAMETER_ARRAY);
    kglMTParameter* params = newArray(3);
    ASSERT_NE(params, nullptr);
    // Every element comes constructed with precision 3. The array is freed by the matching delete
    // service.
    for (int i = 0; i < 3; i++) EXPECT_EQ(params[i].precision, 3) << i;
    Service<void (*)(kglMTParameter*)>(KGL_HS_DELETE_PARAMETER_ARRAY)(params);
}

TEST(HostService, FactoriesHandOverDefaultObjects) {
    std::unique_ptr<kglImage> image(Service<kglImage* (*)()>(KGL_HS_NEW_IMAGE)());
    ASSERT_NE(image, nullptr);

    std::unique_ptr<kglRend_LightInfo> light(Service<kglRend_LightInfo* (*)()>(KGL_HS_NEW_LIGHT_INFO)());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->kind, -1);
    light->kind = 2;
    light->colorName.Set(u"lightcolor");
    // Reset puts kind back to -1 and empties colorName.
    light->Reset();
    EXPECT_EQ(light->kind, -1);
    EXPECT_TRUE(light->colorName.IsEmpty());

    std::unique_ptr<kglLayer> layer(Service<kglLayer* (*)()>(KGL_HS_NEW_LAYER)());
    kglLayer initialised;
    initialised.Init();
    ASSERT_NE(layer, nullptr);
    // The layer from the service carries the same name as one set up by Init.
    EXPECT_EQ(layer->name, initialised.name);

    kglRend_ShaderParam* param = Service<kglRend_ShaderParam* (*)()>(KGL_HS_NEW_SHADER_PARAM)();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->type, -1);
    // The shader parameter is freed through its own Delete.
    kglRend_ShaderParam::Delete(param);
}

TEST(Renderers, TheTableHoldsNinetyNine) {
    kglInFreshProcess([] {
        // Static so the renderers outlive the lambda while the table points at them.
        static std::vector<std::unique_ptr<kglTestRenderer>> renderers;
        for (int i = 0; i < 100; i++) renderers.push_back(std::make_unique<kglTestRenderer>(i + 1));
        for (int i = 0; i < 99; i++) EXPECT_EQ(kglRendererRegister(renderers[i].get()), 1) << i;
        // The table holds 99 entries, so the hundredth is refused and id 100 is never found.
        EXPECT_EQ(kglRendererRegister(renderers[99].get()), 0);
        EXPECT_EQ(kglRendererCount(), 99);
        EXPECT_EQ(kglGetRenderer(98), renderers[98].get());
        EXPECT_EQ(kglGetRenderer(99), nullptr);
        // Indexes outside 0..98 give null.
        EXPECT_EQ(kglGetRenderer(-1), nullptr);
        EXPECT_EQ(kglFindRenderer(100), nullptr);
    });
}

TEST(Renderers, FindGivesTheFirstRegisteredOfAnId) {
    kglInFreshProcess([] {
        static kglTestRenderer first(5), second(5), other(6);
        kglRendererRegister(&other);
        kglRendererRegister(&first);
        kglRendererRegister(&second);
        // Registering other first does not change the result: for id 5, the earlier of first and
        // second wins.
        EXPECT_EQ(kglFindRenderer(5), &first);
        EXPECT_EQ(kglFindRenderer(6), &other);
        EXPECT_EQ(kglFindRenderer(7), nullptr);
    });
}

TEST(Main, ConstructorDefaults) {
    kglMain& main = *kglGetMain();
    // These are the defaults of the shared main object when no application is installed.
    EXPECT_EQ(main.GetTolerance(), 0.001);
    EXPECT_EQ(*main.TolerancePtr(), 0.001);
    EXPECT_EQ(*main.Tolerance2Ptr(), 0.1);
    EXPECT_EQ(*main.Tolerance3Ptr(), 0.1);
    EXPECT_EQ(main.defaultColor.x, 0.8);
    EXPECT_EQ(main.defaultColor.y, 0.8);
    EXPECT_EQ(main.defaultColor.z, 0.8);
    EXPECT_EQ(main.defaultColor.w, 1.0);
    EXPECT_EQ(main.GetCurrentRenderer(), nullptr);
    EXPECT_EQ(main.GetCurrentRendererId(), -1);
    EXPECT_EQ(main.IsBatchMode(), 0);
    EXPECT_EQ(main.GetCamera(), nullptr);
    EXPECT_EQ(main.NewNURBS(), nullptr);
    EXPECT_EQ(main.psImport, nullptr);
}

TEST(Main, LentFactoriesMakeTheObjectsAndTheBridgeIsDeletedWithTheFactory) {
    static int deleted = 0;
    static kglTreeWalker walker;
    kglMainFactories& factories = kglGetMainFactories();
    // The factory table is global, so it is saved here and restored once the local main is gone.
    const kglMainFactories saved = factories;
    factories.newPsImport = [] { return reinterpret_cast<kglpsImport*>(&walker); };
    factories.deletePs = [](kglpsImport* import, kglpsExport* exporter) {
        deleted += import == reinterpret_cast<kglpsImport*>(&walker) && exporter == nullptr;
    };
    factories.newNURBS = [] { return reinterpret_cast<kglNURBS*>(&walker); };
    {
        kglMain main;
        // Constructing a main takes psImport from the lent factory and leaves psExport null.
        EXPECT_EQ(main.psImport, reinterpret_cast<kglpsImport*>(&walker));
        EXPECT_EQ(main.psExport, nullptr);
        EXPECT_EQ(main.NewNURBS(), reinterpret_cast<kglNURBS*>(&walker));
        EXPECT_EQ(main.NewNSurface(), nullptr);
    }
    factories = saved;
    // Destroying that main called deletePs exactly once, with the lent import and a null exporter.
    EXPECT_EQ(deleted, 1);
}

TEST(Main, LegacyFlagComesFromTheSettingsFile) {
    kglTestFolder folder;
    kglEnvironment env;
    env.localData.Set(kglWide(folder.Path()));
    kglSetEnvironment(env);
    // The settings file's folder must exist before the profile string can be written into it.
    std::filesystem::create_directories(
        std::filesystem::path(kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_SETTINGS))).parent_path());
    EXPECT_EQ(kglMain().legacy, 0);
    ASSERT_EQ(kglWritePrivateProfileString(u"Spp", u"LegacyUsage", u"3", kglGetFolder(KGL_FOLDER_SETTINGS)), 1);
    // After LegacyUsage is written as 3 under Spp, a newly constructed main reads 3.
    EXPECT_EQ(kglMain().legacy, 3);
    // Restores an empty environment so later tests do not see the temporary folder.
    kglSetEnvironment(kglEnvironment());
}

TEST(Main, SetOneStoresThroughTheGivenPointerOnly) {
    int32_t word = 7;
    EXPECT_EQ(kglGetMain()->SetOne(&word), &word);
    EXPECT_EQ(word, 1);
    // A null pointer is returned as is, with nothing written.
    EXPECT_EQ(kglGetMain()->SetOne(nullptr), nullptr);
}

TEST(Main, ForwardsReachTheApplication) {
    TestApplication app;
    kglTestRenderer renderer(4);
    app.currentRenderer = &renderer;
    app.mode = APP_MODE_BATCH;
    kglGroup group;
    kglMain& main = *kglGetMain();
    EXPECT_EQ(main.GetCurrentRendererId(), 4);
    EXPECT_EQ(main.IsBatchMode(), 1);
    EXPECT_EQ(main.GetModelFileName(), app.modelFileName);
    EXPECT_EQ(main.SetCurrentGroup(&group), 1);
    EXPECT_EQ(app.currentGroup, &group);
    // The current renderer answers for its own id without the table.
    EXPECT_EQ(main.RendererMessage(4, 40, 1, 2), 0);
    ASSERT_EQ(renderer.Received().size(), 1u);
    EXPECT_EQ(renderer.Received()[0].code, 40u);
    // An unknown id answers 0 and sends the current renderer nothing.
    EXPECT_EQ(main.RendererMessage(12345, 40, 1, 2), 0);
    EXPECT_EQ(renderer.Received().size(), 1u);
    kglTreeWalker* walker = main.NewTreeWalker();
    ASSERT_NE(walker, nullptr);
    walker->Destroy();
}

TEST(Main, NewToolAttachesToTheApplicationsServerAndKeepsToolsThatMadeALeaf) {
    kglInitTestLeafKinds();
    TestApplication app;
    // Every prototype makes a test leaf, and tool 2 answers attachment with -1.
    kglTestToolRegistry registry([](kglTestTool& prototype) {
        prototype.leafKind = kglTestKind;
        if (prototype.toolId == 2) prototype.attachAnswer = -1;
    });
    kglMain& main = *kglGetMain();
    EXPECT_EQ(main.NewTool(999, nullptr), nullptr);

    auto* tool = static_cast<kglTestTool*>(main.NewTool(1, nullptr));
    ASSERT_NE(tool, nullptr);
    // Tool 1 is attached to the application's server, makes a leaf in the document and is placed
    // in its history.
    EXPECT_EQ(tool->server, &app.server);
    ASSERT_NE(tool->resultLeaf, nullptr);
    EXPECT_EQ(tool->resultLeaf->GetWorld(), &app.document);
    ASSERT_EQ(app.document.history.GetCount(), 1u);
    EXPECT_EQ(app.document.history[0], tool);

    auto* refused = static_cast<kglTestTool*>(main.NewTool(2, nullptr));
    ASSERT_NE(refused, nullptr);
    // Tool 2 is still returned but made no leaf and stays out of the history, so the caller
    // releases it.
    EXPECT_EQ(refused->resultLeaf, nullptr);
    EXPECT_EQ(app.document.history.GetCount(), 1u);
    // Three NewTool calls, the unknown id included, leave the count at 3.
    EXPECT_EQ(app.endedTools, 3);
    refused->Release();
}
