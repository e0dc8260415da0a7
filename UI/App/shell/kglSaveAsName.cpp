// Making a file name follow the file type chosen in a save dialog.
#include "UI/App/shell/kglSaveAsName.h"

#include <algorithm>

#include "core/kglString.h"
#include "scene/kglFileFilter.h"

std::u16string kglNameWithExtension(std::u16string_view name, std::u16string_view extension,
                                    const std::vector<std::u16string>* known)
{
    // Searching for a backslash or a dot finds the last one of either; a dot counts as the
    // extension's start only when no backslash follows it, so "a.b\c" with "png" becomes
    // "a.b\c.png".
    const size_t mark = name.find_last_of(u"\\.");
    if (mark == std::u16string_view::npos || name[mark] == u'\\')
        return std::u16string(name) + u'.' + std::u16string(extension);
    const std::u16string_view old = name.substr(mark + 1);
    // An empty old extension counts as known, so "name." with "png" becomes "name.png" rather than
    // "name..png".
    const bool unknown = known && !old.empty() && std::none_of(known->begin(), known->end(), [&](const std::u16string& k) {
        return kglString(std::u16string(old).c_str()).CompareNoCase(kglString(k.c_str())) == 0;
    });
    const std::u16string_view kept = unknown ? name : name.substr(0, mark);
    return std::u16string(kept) + u'.' + std::u16string(extension);
}

std::vector<std::u16string> kglExportExtensions(const std::vector<int>& filterIndices)
{
    std::vector<std::u16string> extensions;
    for (int index : filterIndices) {
        kglFileFilter* filter = kglGetFileFilter(index);
        // The answer is read as back-to-back null-terminated strings ended by an empty one; a
        // missing filter or a null answer adds nothing.
        auto* list = filter ? reinterpret_cast<const char16_t*>(filter->Do(FF_OP_EXTENSIONS, 1, 0)) : nullptr;
        for (; list && *list; list += std::char_traits<char16_t>::length(list) + 1)
            extensions.emplace_back(list);
    }
    return extensions;
}
