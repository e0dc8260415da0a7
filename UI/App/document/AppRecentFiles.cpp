// The recent-files list and its menu texts.
#include "UI/App/document/AppRecentFiles.h"

#include "core/kglString.h"

void AppRecentFiles::Add(const char16_t* path, int32_t filterId, const char16_t* folder)
{
    kglString full(path);
    if (full.IsEmpty())
        return;
    // A path counts as absolute when it starts with '\' or contains ':'. For example, "c.ord" with
    // the folder "D:\work" becomes "D:\work\c.ord".
    if (full.GetAt(0) != u'\\' && full.FindChar(u':') < 0) {
        full = folder;
        full += u"\\";
        full += path;
    }
    for (uint32_t i = 0; i < paths.GetCount(); ++i)
        if (full.CompareNoCase(kglString(paths.GetAt(i))) == 0) {
            // The old entry is removed so that the insert at 0 moves it to the top, taking the new
            // filter id with it.
            paths.Remove(i);
            filterIds.Remove(i, 1);
            break;
        }
    paths.Insert(full.GetBuffer(), 0);
    filterIds.Insert(0, filterId);
    while (paths.GetCount() > maxCount) {
        paths.Remove(paths.GetCount() - 1);
        // filterIds is cut in step, so it stays parallel to paths.
        filterIds.SetCount(paths.GetCount(), 0);
    }
}

std::u16string AppRecentFiles::MenuText(uint32_t i) const
{
    std::u16string_view path(paths.GetAt(i));
    // When there is no '\', npos + 1 wraps to 0 and the whole path is the name.
    const std::u16string name(path.substr(path.find_last_of(u'\\') + 1));
    // Entries 0-8 get "&1" to "&9". The tenth and later show the bare name.
    return i < 9 ? kglFormatWide(u"&%d - %s", int(i + 1), name.c_str()) : name;
}
