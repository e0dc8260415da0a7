// Renderer records of model files older than this build go once through their renderer while
// the file is read, from the world's lists and from each leaf's; current files are left alone.
#include <gtest/gtest.h>

#include "core/kglVersion.h"
#include "scene/kglApplication.h"
#include "scene/tests/NativeFileFixture.h"
#include "scene/tests/kglTestRenderer.h"

namespace {

// The application whose current renderer has id 5, installed for one test.
class RendererApplication final : public kglApplication {
public:
    explicit RendererApplication(kglRenderer* renderer) {
        currentRenderer = renderer;
        kglSetApplication(this);
    }
    ~RendererApplication() { kglSetApplication(nullptr); }
};

// The file with the version word its "VNFO" chunk holds replaced.
Bytes WithVersion(Bytes file, uint32_t version) {
    for (const ChunkSpan& chunk : TopChunks(file))
        if (chunk.id == "VNFO")
            for (int i = 0; i < 4; i++) file[chunk.offset + 8 + i] = uint8_t(version >> (8 * i));
    return file;
}

class RendererConversionTest : public NativeFileTest {
protected:
    // The list kinds of the conversion messages renderer 5 received while the file loaded.
    std::vector<intptr_t> LoadConversions(const Bytes& file) {
        kglTestRenderer renderer(5);
        RendererApplication app(&renderer);
        std::vector<intptr_t> kinds;
        EXPECT_EQ(Load(empty, file), 1);
        for (const kglTestRenderer::Message& m : renderer.Received()) {
            EXPECT_EQ(m.code, RENDERER_MSG_CONVERT);
            kinds.push_back(m.b);
        }
        return kinds;
    }
};

}  // namespace

TEST_F(RendererConversionTest, OlderFilesSendEachRecordToItsRendererWithItsListKind) {
    BuildModel(world);
    kglLeaf_RendererData worldRecord;
    worldRecord.rendererId = 5;
    worldRecord.shaders.GetOrAdd(8)->name = u"Sky";
    world.rndi.Append(worldRecord);
    Bytes file = Save(world);

    using Kinds = std::vector<intptr_t>;
    EXPECT_EQ(LoadConversions(WithVersion(file, KGL_VERSION_WORD - 1)),
              (Kinds{RENDERER_LIST_LEAF, RENDERER_LIST_WORLD_I}));
    empty.Reset();
    EXPECT_EQ(LoadConversions(file), Kinds{});
}

TEST_F(RendererConversionTest, TheRendererGetsTheRecordItConverts) {
    BuildModel(world);
    Bytes file = WithVersion(Save(world), KGL_VERSION_WORD - 1);
    // A renderer that drops what it is given: the record's key becomes 0.
    struct Dropping final : kglRenderer {
        intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override {
            if (message == RENDERER_MSG_ID) return 5;
            if (message == RENDERER_MSG_CONVERT) {
                auto* record = reinterpret_cast<kglLeaf_RendererData*>(a);
                EXPECT_EQ(record->rendererId, 5);
                EXPECT_NE(record->FindShader(5), nullptr);
                record->rendererId = 0;
            }
            return 0;
        }
    } renderer;
    RendererApplication app(&renderer);
    ASSERT_EQ(Load(empty, file), 1);
    kglLeaf* light = nullptr;
    empty.ForEachNode(nullptr, [](kglNode* node, void* data) -> int32_t {
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        if (leaf && leaf->rendererData.GetCount()) *static_cast<kglLeaf**>(data) = leaf;
        return 1;
    }, &light);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->rendererData[0].rendererId, 0);
}
