// The filter table: the two built-in filters, what they answer, how the host picks a filter for
// an extension, and the table's limit.
#include "scene/FF_Native.h"
#include "scene/FF_PointCloud.h"
#include "scene/kglFileFilter.h"

#include "core/kglString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list is walked entry by entry past each terminator and ends at an empty entry. A null answer
// gives an empty list.
std::vector<std::u16string> Extensions(kglFileFilter* filter, int side) {
    std::vector<std::u16string> list;
    auto* text =
        reinterpret_cast<const char16_t*>(filter->Do(FF_OP_EXTENSIONS, uintptr_t(side), 0));
    for (; text && *text; text += kglWcsLen(text) + 1) list.emplace_back(text);
    return list;
}

std::u16string Description(kglFileFilter* filter, int side) {
    auto* text =
        reinterpret_cast<const char16_t*>(filter->Do(FF_OP_DESCRIPTION, uintptr_t(side), 0));
    return text ? text : u"<none>";
}

// A plug-in filter listing extensions, with an id and a claim.
class PlugInFilter final : public kglFileFilter {
public:
    PlugInFilter(const char16_t* extensions, uintptr_t id, bool claims)
        : extensions(extensions), id(id), claims(claims) {}
    // Only these three codes get an answer; every other code gets 0.
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override {
        switch (code) {
            case FF_OP_EXTENSIONS:
                return uintptr_t(extensions);
            case FF_OP_FILTER_ID:
                return id;
            case FF_OP_CLAIMS_EXTENSION:
                return claims;
            default:
                return 0;
        }
    }

private:
    const char16_t* extensions;
    uintptr_t id;
    bool claims;
};

}  // namespace

TEST(FileFilter, BuiltInFiltersAnswerTheirCodes) {
    ASSERT_GE(kglFileFilterCount(), 2);
    kglFileFilter* native = kglGetFileFilter(0);
    kglFileFilter* cloud = kglGetFileFilter(1);
    EXPECT_NE(dynamic_cast<FF_Native*>(native), nullptr);
    EXPECT_NE(dynamic_cast<FF_PointCloud*>(cloud), nullptr);
    // An index on either side of the table gives null.
    EXPECT_EQ(kglGetFileFilter(-1), nullptr);
    EXPECT_EQ(kglGetFileFilter(kglFileFilterCount()), nullptr);

    EXPECT_EQ(Description(native, 1), u"Ordalis models (.ord)");
    EXPECT_EQ(Description(native, 0), u"Ordalis models (.ord; .qm; .qmm)");
    EXPECT_EQ(Extensions(native, 1), std::vector<std::u16string>{u"ord"});
    EXPECT_EQ(Extensions(native, 0), (std::vector<std::u16string>{u"ord", u"qm", u"qmm"}));
    EXPECT_EQ(Description(cloud, 0), u"Point cloud (.cld; .txt)");
    EXPECT_EQ(Description(cloud, 1), u"<none>");
    EXPECT_EQ(Extensions(cloud, 0), (std::vector<std::u16string>{u"cld", u"txt"}));
    EXPECT_TRUE(Extensions(cloud, 1).empty());

    // Codes the built-in filters do not handle answer 0 from both of them.
    for (uint32_t code : {4u, 5u, 7u, 8u, 1000u}) {
        EXPECT_EQ(native->Do(code, 0, 0), 0u) << code;
        EXPECT_EQ(cloud->Do(code, 0, 0), 0u) << code;
    }
    EXPECT_EQ(native->Do(FF_OP_FILTER_ID, 0, 0), 0u);
    EXPECT_EQ(cloud->Do(FF_OP_FILTER_ID, 0, 0), 1u);
    EXPECT_EQ(cloud->Do(FF_OP_EXPORT, 0, 0), 0u);
}

// One test, in this order, because the table is process-wide and never shrinks.
TEST(FileFilter, HostPicksByIdClaimAndOrderThenTableFills) {
    // These are static because the table keeps the pointers after the test ends. The literal's own
    // terminator after the explicit one ends the list.
    static PlugInFilter plainTxt(u"TXT\0", 7, false);
    static PlugInFilter claimsTxt(u"xyz\0txt\0", 8, true);
    // The first plug-in takes index first and the claiming one takes first + 1.
    int first = kglFileFilterCount();
    ASSERT_EQ(kglFileFilterRegister(&plainTxt), 1);
    ASSERT_EQ(kglFileFilterRegister(&claimsTxt), 1);

    // Traces: "txt" with id -1 goes to the claiming filter ahead of the cloud filter and plainTxt.
    // Id 7 picks plainTxt and id 1 picks the cloud filter. The unknown id 99 is treated like -1.
    // ".ORD" matches "ord". "qmm" on side 1 finds nothing, since side 1 of the native filter lists
    // only "ord".
    struct Case {
        const char16_t* extension;
        int side;
        int id;
        int filter;
    } cases[] = {
        {u"ord", 0, -1, 0},         {u".ORD", 1, -1, 0}, {u"qmm", 0, -1, 0},
        {u"qmm", 1, -1, -1},        {u"cld", 0, -1, 1},  {u"txt", 0, -1, first + 1},
        {u"txt", 0, 7, first},      {u"txt", 0, 1, 1},   {u"txt", 0, 99, first + 1},
        {u"xyz", 0, -1, first + 1}, {u"stl", 0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglFindFileFilter(c.extension, c.side, c.id), c.filter)
            << kglUtf16ToUtf8(c.extension) << " side " << c.side << " id " << c.id;

    // The filler lists no extensions, so it is never picked for an extension.
    static PlugInFilter filler(u"\0", 100, false);
    while (kglFileFilterCount() < kglFileFilterCapacity)
        ASSERT_EQ(kglFileFilterRegister(&filler), 1);
    // Once the table is full, registering answers 0 and the count stays at 256.
    EXPECT_EQ(kglFileFilterRegister(&filler), 0);
    EXPECT_EQ(kglFileFilterCount(), 256);
    EXPECT_EQ(kglGetFileFilter(255), &filler);
}
