// A plain object factory makes the texture mapping record and the texture inverse map: the
// render library lends them when the program starts, with no test setting anything up but the
// read of the lending constant that keeps them in a program.
#include <gtest/gtest.h>

#include "render/factory/kglRenderFactories.h"
#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglMain.h"

TEST(RenderFactories, ObjectFactoryMakesAnInverseMapInItsConstructedState)
{
    ASSERT_TRUE(kglRenderFactoriesNamed);
    kglMain main;
    kglTexInverseMap* map = main.NewTexInverseMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->frame, kglMatrix44());
    EXPECT_EQ(map->view, nullptr);
    map->Delete();
}

TEST(RenderFactories, ObjectFactoryMakesAResetTextureMapping)
{
    ASSERT_TRUE(kglRenderFactoriesNamed);
    kglRend_TexMapInfo* info = kglGetMain()->NewTexMapInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->imageSource, -1);
    EXPECT_EQ(info->axis, kglVector4(0, 0, -1, 1));
    EXPECT_EQ(info->uScale, 0.0);
    EXPECT_EQ(info->word, 0);
    info->fileName = u"wood.png";
    info->scale = 0;
    info->imageSource = 0;
    info->Reset();
    EXPECT_TRUE(info->fileName.IsEmpty());
    EXPECT_EQ(info->scale, 1.0);
    EXPECT_EQ(info->imageSource, -1);
    kglRend_TexMapInfo::Delete(info);
}
