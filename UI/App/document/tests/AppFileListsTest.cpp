// The file dialogs' filter lists and the filter an extension takes, the recent-files list and
// the view layouts.
#include "UI/App/document/AppFileFilters.h"
#include "UI/App/document/AppRecentFiles.h"
#include "UI/App/document/AppViewLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kglString.h"
#include "scene/kglFileFilter.h"

namespace {

// A stand-alone filter that answers from two extension lists, index 0 for import and 1 for export.
// A null list gives no description, so the builders skip the filter on that side.
class ListedFilter : public kglFileFilter {
public:
    ListedFilter(const char16_t* importExtensions, const char16_t* exportExtensions, int id, bool claims)
        : extensions{importExtensions, exportExtensions}, id(id), claims(claims) {}
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t) override
    {
        switch (code) {
        case FF_OP_DESCRIPTION:
            return extensions[object ? 1 : 0] ? uintptr_t(u"Listed") : 0;
        case FF_OP_EXTENSIONS:
            return uintptr_t(extensions[object ? 1 : 0]);
        case FF_OP_FILTER_ID:
            return uintptr_t(id);
        case FF_OP_CLAIMS_EXTENSION:
            return claims;
        }
        return 0;
    }
    const char16_t* extensions[2];
    int id;
    bool claims;
};

// Registered once for the process: two ".dxf" importers of which the second claims the
// extension, and two ".x_t" exporters told apart by their ids.
struct Filters {
    Filters()
    {
        // The count taken before registering makes the four filters sit at indices first to first
        // + 3.
        first = kglFileFilterCount();
        for (ListedFilter* f : {&dxfPlain, &dxfClaiming, &xt18, &xt19})
            kglFileFilterRegister(f);
    }
    ListedFilter dxfPlain{u"dxf\0", nullptr, 5, false};
    ListedFilter dxfClaiming{u"dxf\0dwg\0", nullptr, 6, true};
    ListedFilter xt18{nullptr, u"x_t\0", 18, false};
    ListedFilter xt19{nullptr, u"x_t\0", 19, false};
    int first;
};

Filters& Registered()
{
    // A function-local static registers the filters once, on first use, for every test in the
    // process.
    static Filters filters;
    return filters;
}

}  // namespace

TEST(AppFileFilters, ExtensionsFindTheClaimingOrWantedFilter)
{
    const int first = Registered().first;
    // With no wanted id, ".dxf" finds the claiming importer at first + 1. With id 5, "DXF" finds
    // the plain one, so neither the case nor the dot matters.
    EXPECT_EQ(AppFindFileFilter(u".dxf", -1), first + 1);
    EXPECT_EQ(AppFindFileFilter(u"DXF", 5), first);
    EXPECT_EQ(AppFindFileFilter(u"", -1), -1);
    EXPECT_EQ(AppFindFileFilter(u"nothing", -1), -1);

    kglFastMesh<int32_t> positions;
    AppBuildFileFilterString(APP_FILTERS_EXPORT, false, positions);
    // Both exporters list "x_t". The returned 1-based position maps back through positions to the
    // exporter with id 19.
    const int at19 = AppFindFileFilterForSave(u"x_t", 19);
    ASSERT_GT(at19, 0);
    EXPECT_EQ(positions[uint32_t(at19 - 1)], first + 3);
    // With no wanted id, the position maps back to the first "x_t" exporter, at first + 2.
    EXPECT_EQ(positions[uint32_t(AppFindFileFilterForSave(u"x_t", -1) - 1)], first + 2);
}

TEST(AppFileFilters, ImportListStartsWithTheAllEntries)
{
    const int first = Registered().first;
    kglFastMesh<int32_t> positions;
    const std::u16string list = AppBuildFileFilterString(APP_FILTERS_IMPORT, true, positions, {u"All", u"Supported"});
    std::vector<std::u16string> parts;
    // The string is split at each NUL. The final empty part comes from the closing NUL.
    for (size_t at = 0; at < list.size(); at = list.find(u'\0', at) + 1)
        parts.push_back(list.substr(at, list.find(u'\0', at) - at));
    ASSERT_GE(parts.size(), 5u);
    EXPECT_EQ(parts[0], u"All");
    EXPECT_EQ(parts[1], u"*.*");
    EXPECT_EQ(parts[2], u"Supported");
    EXPECT_NE(parts[3].find(u"*.dxf;*.dwg;"), std::u16string::npos);
    // find and rfind agree only when "*.dxf;" occurs once, although two importers list it.
    EXPECT_EQ(parts[3].find(u"*.dxf;"), parts[3].rfind(u"*.dxf;"));  // each pattern once
    EXPECT_EQ(parts.back(), u"");
    EXPECT_EQ(list.substr(list.size() - 2), std::u16string(2, u'\0'));
    // The importers only, each with its registry index at its dialog position.
    EXPECT_EQ(positions.IndexOf(first, 0) >= 0, true);
    EXPECT_EQ(positions.IndexOf(first + 2, 0), -1);
    // Each listed filter gives two texts, the two "all" entries give four, and the closing NUL
    // gives one empty text.
    EXPECT_EQ(parts.size(), 2 * size_t(positions.GetCount()) + 4 + 1);
}

TEST(AppRecentFiles, ReopenedFilesMoveToTheTopAndTheTenthIsNotNumbered)
{
    AppRecentFiles recent;
    // The limit is raised so that ten entries fit.
    recent.maxCount = 10;
    for (const char16_t* path : {u"C:\\m\\a.ord", u"C:\\m\\b.ord", u"c.ord"})
        recent.Add(path, 0, u"D:\\work");
    EXPECT_EQ(kglString(recent.paths.GetAt(0)), kglString(u"D:\\work\\c.ord"));
    // The path matches the "a.ord" entry without regard to case, so that entry moves to the top
    // with id 7. Its stored text becomes the new spelling, "A.ORD".
    recent.Add(u"c:\\M\\A.ORD", 7, u"D:\\work");
    ASSERT_EQ(recent.GetCount(), 3u);
    EXPECT_EQ(recent.MenuText(0), u"&1 - A.ORD");
    EXPECT_EQ(recent.filterIds[0], 7);
    for (int i = 0; i < 8; ++i)
        recent.Add((u"\\f" + std::u16string(1, char16_t(u'0' + i)) + u".ord").c_str(), -1, u"D:");
    ASSERT_EQ(recent.GetCount(), 10u);
    EXPECT_EQ(recent.MenuText(9), u"c.ord");
    // After eight more adds, "A.ORD" sits at index 8 and gets "&9", while "c.ord" at index 9 is
    // not numbered.
    EXPECT_EQ(recent.MenuText(8), u"&9 - A.ORD");
    recent.maxCount = 4;
    // Lowering the limit cuts the list on the next add, and filterIds shrinks with it.
    recent.Add(u"\\g.ord", -1, u"D:");
    EXPECT_EQ(recent.GetCount(), 4u);
    EXPECT_EQ(recent.filterIds.GetCount(), 4u);
}

TEST(AppViewLayout, CellsFollowTheLayoutTable)
{
    struct Case {
        int layout, w, h;
        AppViewCell cells[4];
    };
    // Layout 10 at width 300 splits at thirds, 100 and 200. Layout 5 at width 500 splits at 2/5,
    // which is 200. Layout 99 falls back to layout 0. Layout 4 at height 10 gives 10 * 2 / 3 = 6
    // by integer division.
    const Case cases[] = {
        {10, 300, 90, {{100, 0, 200, 90, true}, {0, 0, 100, 90, true}, {}, {200, 0, 300, 90, true}}},
        {5, 500, 400, {{}, {0, 200, 200, 400, true}, {0, 0, 200, 200, true}, {200, 0, 500, 400, true}}},
        {99, 8, 6, {{4, 3, 8, 6, true}, {0, 3, 4, 6, true}, {0, 0, 4, 3, true}, {4, 0, 8, 3, true}}},
        {4, 10, 10, {{0, 6, 10, 10, true}, {}, {}, {0, 0, 10, 6, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        AppViewCell cells[4];
        AppArrangeViews(c.layout, c.w, c.h, cells);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cells[i].shown, c.cells[i].shown) << i;
            EXPECT_EQ((std::vector<int>{cells[i].left, cells[i].top, cells[i].right, cells[i].bottom}),
                      (std::vector<int>{c.cells[i].left, c.cells[i].top, c.cells[i].right, c.cells[i].bottom}))
                << i;
        }
    }
}
