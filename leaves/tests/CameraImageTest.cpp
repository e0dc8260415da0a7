// The images cameras read: the background image from the textures folder and the environment
// image from its path, each made into a texture the camera owns; and a record whose text claims
// more bytes than the record holds.
#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "kglLeafKindTestWorld.h"
#include "kglTestBitmap.h"
#include "scene/kglCameraData.h"
#include "leaves/LK_PerspCamera.h"
#include "scene/tests/StreamFile.h"

namespace {

class CameraImageTest : public kglDepthLeafKindTest {
protected:
    void SetUp() override
    {
        kglDepthLeafKindTest::SetUp();
        saved = kglGetFolder(KGL_FOLDER_TEXTURES);
        kglString textures;
        textures.SetUtf8(folder.Path().c_str());
        kglSetFolder(KGL_FOLDER_TEXTURES, textures.GetBuffer());
        kglWriteTestBitmap(folder / "picture.bmp");
    }
    void TearDown() override
    {
        kglSetFolder(KGL_FOLDER_TEXTURES, saved.GetBuffer());
        kglDepthLeafKindTest::TearDown();
    }
    size_t TexturesMade() const { return Recorded(kglLX_RecordOp::CreateTexture).size(); }

    kglTestFolder folder;
    kglString saved;
};

TEST_F(CameraImageTest, BackgroundImageFromTheTexturesFolder)
{
    kglLeaf* camera = Add(kglPerspCameraKind);
    auto* image = reinterpret_cast<kglLKLD_CamBkImg*>(camera->SendKernel(LK_MSG_GET_BKIMG));
    image->fileName = u"picture.bmp";
    EXPECT_EQ(image->Update(), 1);
    EXPECT_NE(image->texture, nullptr);
    EXPECT_EQ(TexturesMade(), 1u);

    // A new image replaces the texture; an unreadable one leaves none.
    image->fileName = u"missing.bmp";
    EXPECT_EQ(image->Update(), 1);
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_EQ(Recorded(kglLX_RecordOp::DeleteTexture).size(), 1u);
}

TEST_F(CameraImageTest, EnvironmentTextureGoesToTheWorldAndFollowsThePath)
{
    kglLeaf* camera = Add(kglPerspCameraKind);
    auto& data = *reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    data.environmentPath.SetUtf8((folder / "picture.bmp").c_str());
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_FRAME | CAMERA_SETUP_PROJECTION);
    EXPECT_NE(world.drawState.texture, nullptr);
    EXPECT_EQ(world.drawState.texture, data.environmentTexture);
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_FRAME | CAMERA_SETUP_PROJECTION);
    EXPECT_EQ(TexturesMade(), 1u);

    data.environmentPath = u"/nowhere/env.bmp";
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_FRAME | CAMERA_SETUP_PROJECTION);
    EXPECT_EQ(world.drawState.texture, nullptr);
    EXPECT_EQ(Recorded(kglLX_RecordOp::DeleteTexture).size(), 1u);

    camera->SendKernel(LK_MSG_RESET);
    EXPECT_TRUE(data.environmentPath.IsEmpty());
}

TEST_F(CameraImageTest, ATextLongerThanTheRecordFailsWithoutReadingOn)
{
    kglLeaf* camera = Add(kglPerspCameraKind);
    StreamFile file;
    EXPECT_EQ(camera->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    // The image's file name follows 11 doubles and the display mode.
    const size_t at = 11 * 8 + 4;
    bytes[at] = bytes[at + 1] = bytes[at + 2] = 0xFF;
    bytes[at + 3] = 0x7F;
    EXPECT_EQ(camera->SendKernel(LK_MSG_LOAD, file.OpenRead(bytes), 3000), 0);
    file.Close();
}

}  // namespace
