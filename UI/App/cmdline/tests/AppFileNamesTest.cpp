// Names following the file type of a save dialog, and the short names of documents.
#include <gtest/gtest.h>

#include <string>

#include "UI/App/cmdline/AppFileNames.h"

namespace {

struct NameCase {
    const char16_t* name;
    bool keepUnknown;
    const char* expected;
};

class NameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCases, TheNameEndsInTheChosenExtension)
{
    const NameCase& c = GetParam();
    // The known extensions are in mixed case, so "part.qm" matching "QM" shows the comparison
    // ignores case.
    const std::vector<kglString> known = {kglString(u"ord"), kglString(u"QM"), kglString(u"x_t"), kglString(u"igs")};
    EXPECT_EQ(AppNameForFilter(kglString(c.name), kglString(u"x_t"), known, c.keepUnknown).ToUtf8(), c.expected);
}

// Rows cover an unknown extension kept or replaced depending on keepUnknown, a trailing dot, a dot
// only in a folder name, and an empty name, which becomes just the new extension.
INSTANTIATE_TEST_SUITE_P(Names, NameCases,
                         ::testing::Values(NameCase{u"part.ord", true, "part.x_t"},
                                           NameCase{u"part.abc", true, "part.abc.x_t"},
                                           NameCase{u"part.abc", false, "part.x_t"},
                                           NameCase{u"part.qm", true, "part.x_t"},
                                           NameCase{u"part", true, "part.x_t"},
                                           NameCase{u"part.", true, "part.x_t"},
                                           NameCase{u"C:\\v1.2\\part", true, "C:\\v1.2\\part.x_t"},
                                           NameCase{u"", true, ".x_t"}));

// A path ending in a backslash gives an empty name, and the 100-character name is cut to 79.
TEST(DocumentShortName, TheNameAfterTheLastBackslashElseTheColonAtMost79Characters)
{
    const struct {
        std::u16string path;
        std::string expected;
    } cases[] = {
        {u"C:\\models\\car.ord", "car.ord"},
        {u"C:car.ord", "car.ord"},
        {u"car.ord", "car.ord"},
        {u"C:\\models\\", ""},
        {u"C:\\" + std::u16string(100, u'a'), std::string(79, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDocumentShortName(kglString(c.path.c_str())).ToUtf8(), c.expected) << c.expected;
}

}  // namespace
