// File names following the file type chosen in a save dialog.
#include "UI/App/shell/kglSaveAsName.h"

#include <gtest/gtest.h>

#include "core/kglString.h"
#include "scene/kglFileFilter.h"

namespace {

// Turns UTF-16 results into UTF-8 for the comparisons and failure messages.
std::string Utf8(const std::u16string& text) { return kglString(text.c_str()).ToUtf8(); }

}  // namespace

// A known extension, in any case, is replaced by the chosen one, while an unknown one is kept only
// when the hook's list is given. A dot inside a folder name is not taken as an extension, and an
// empty name becomes just the extension.
TEST(SaveAsName, TheNameEndsInTheChosenExtension)
{
    const std::vector<std::u16string> known = {u"ord", u"X_T", u"stp"};
    struct Case {
        const char16_t* name;
        bool hook;  // the dialog's hook keeps extensions no filter knows
        const char* expected;
    } cases[] = {
        {u"part.ord", true, "part.x_t"},
        {u"part.abc", true, "part.abc.x_t"},
        {u"part.abc", false, "part.x_t"},
        {u"part.x_T", true, "part.x_t"},
        {u"part", true, "part.x_t"},
        {u"part.", true, "part.x_t"},
        {u"C:\\my.models\\part", true, "C:\\my.models\\part.x_t"},
        {u"C:\\my.models\\part.stp", true, "C:\\my.models\\part.x_t"},
        {u"", true, ".x_t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(kglNameWithExtension(c.name, u"x_t", c.hook ? &known : nullptr)), c.expected)
            << Utf8(c.name);
}

TEST(SaveAsName, TheKnownExtensionsAreTheExportListsOfTheDialogsFilters)
{
    // Answers FF_OP_EXTENSIONS only for a non-zero object, returning its list of extensions, each
    // ending in a null; any other request gets 0.
    struct Filter final : kglFileFilter {
        const char16_t* exports;
        explicit Filter(const char16_t* e) : exports(e) {}
        uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t) override
        {
            return code == FF_OP_EXTENSIONS && object ? uintptr_t(exports) : 0;
        }
    };
    // The literal's own terminator adds a second null after the last extension, which ends the
    // list.
    static Filter parts(u"x_t\0xmt_txt\0"), steps(u"stp\0step\0");
    // The count before registering gives the indices of the two new filters, first and first + 1.
    const int first = kglFileFilterCount();
    ASSERT_TRUE(kglFileFilterRegister(&parts));
    ASSERT_TRUE(kglFileFilterRegister(&steps));
    const std::vector<std::u16string> expected = {u"stp", u"step", u"x_t", u"xmt_txt"};
    // The extensions follow the order of the indices given, so first + 1 comes before first. Index
    // first + 7 names no filter here and adds nothing.
    EXPECT_EQ(kglExportExtensions({first + 1, first, first + 7}), expected);
}
