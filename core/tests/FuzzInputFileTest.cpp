// The fuzz targets' input file: rewritten with each input, and its folder gone, with what the
// target left beside the file, once the file object goes.
#include "core/fuzz/FuzzInputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(FuzzInputFile, EachInputReplacesTheLastAndTheFolderGoesWithTheObject)
{
    std::string folder;
    {
        FuzzInputFile input("input.bin");
        folder = input.folder;
        const uint8_t longer[] = {1, 2, 3, 4}, shorter[] = {9};
        input.Write(longer, sizeof longer);
        input.Write(shorter, sizeof shorter);
        std::ifstream in(input.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes, std::string(1, '\x09'));
        std::ofstream(folder + "beside.tmp") << "left by the target";
        ASSERT_TRUE(std::filesystem::exists(folder + "beside.tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}
