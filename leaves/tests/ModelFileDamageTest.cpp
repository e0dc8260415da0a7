// Saved models with one byte of a leaf record changed load or are refused cleanly, with the
// program's own kinds: no entry a reader left empty reaches the kernels' walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "leaves/tests/kglAllKindsModel.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "scene/FF_Native.h"
#include "scene/kglWorldSave.h"

namespace {

using Bytes = std::string;

class ModelFileDamageTest : public ::testing::Test {
protected:
    void SetUp() override { kglInitBuiltInLeafKernels(); }

    Bytes Saved(kglWorld& world)
    {
        const std::u16string path = kglWide(folder / "model.ord");
        EXPECT_EQ(kglSaveWorldFile(&world, path.c_str(), 0), 1);
        std::ifstream in(folder / "model.ord", std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), {});
    }
    // Reads the bytes as a model file into the document; every surface leaf loaded holds only
    // surfaces, and the kernels' walks over them run.
    void LoadAndWalk(const Bytes& bytes, const std::string& what)
    {
        std::ofstream(folder / "damaged.ord", std::ios::binary | std::ios::trunc) << bytes;
        const std::u16string path = kglWide(folder / "damaged.ord");
        kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        ASSERT_NE(stream, nullptr);
        FF_Native::Import(loaded.GetRootGroup(), stream);
        kglStreamClose(stream);
        const auto& children = loaded.GetRootGroup()->children;
        for (uint32_t i = 0; i < children.GetCount(); i++) {
            auto* leaf = dynamic_cast<kglLeaf*>(children[i]);
            if (!leaf || leaf->kindId != 1)
                continue;
            auto& data = kglAllKindsData<kglLKLD_NurbsSurf>(leaf);
            for (kglLKLD_NurbsSurfDesc* desc : data.mshpSurfs)
                ASSERT_NE(desc, nullptr) << what;
            leaf->SendKernel(LK_MSG_REPAIR);
            delete leaf->Clone();
        }
        loaded.Reset();
    }

    kglBridgeKernelSession session;
    kglTestFolder folder;
    kglWorld loaded;
};

// Every byte of the surfaces' part of the "surf" record changed in turn, the id of a surface's
// "desc" sub-chunk above all, which leaves its entry empty.
TEST_F(ModelFileDamageTest, EveryChangedByteOfASurfaceRecordLoadsOrIsRefused)
{
    kglWorld world;
    kglFillAllKindsModel(world, true);
    const Bytes model = Saved(world);
    const size_t surf = model.find("surf"), brep = model.find("brep", surf);
    ASSERT_NE(surf, Bytes::npos);
    ASSERT_NE(brep, Bytes::npos);
    const size_t desc = model.find("desc", surf);
    ASSERT_LT(desc, brep);

    Bytes foreign = model;
    foreign[desc] = 'x';
    LoadAndWalk(foreign, "foreign desc");

    for (size_t at = surf; at < brep; at++)
        for (unsigned char change : {0x01, 0xFF}) {
            Bytes damaged = model;
            damaged[at] = char(damaged[at] ^ change);
            LoadAndWalk(damaged, "byte " + std::to_string(at) + " ^ " + std::to_string(change));
        }
}

}  // namespace
