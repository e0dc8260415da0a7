// File names kept relative to a file parameter's folder.
#include "UI/Views/calc/ParamPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* kept;
};

TEST(ParamPath, InsideTheFolderOnlyThePrefixGoes)
{
    // The folder prefix is compared without regard to case and must match up to its closing
    // backslash, so "texture" does not match "tex\". A shorter path, another drive, or a null or
    // empty folder keeps the whole path.
    const PathCase cases[] = {
        {u"z:\\TEX\\wood.png", u"Z:\\tex\\", u"wood.png"},
        {u"Z:\\tex\\sub\\wood.png", u"Z:\\tex\\", u"sub\\wood.png"},
        {u"Z:\\texture\\wood.png", u"Z:\\tex\\", u"Z:\\texture\\wood.png"},
        {u"Z:\\te", u"Z:\\tex\\", u"Z:\\te"},
        {u"C:\\wood.png", u"Z:\\tex\\", u"C:\\wood.png"},
        {u"Z:\\tex\\wood.png", nullptr, u"Z:\\tex\\wood.png"},
        {u"Z:\\tex\\wood.png", u"", u"Z:\\tex\\wood.png"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(std::u16string(ParamPathUnderFolder(c.path, c.folder)), std::u16string(c.kept));
}

}  // namespace
