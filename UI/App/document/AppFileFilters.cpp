// Filter lists of the file dialogs and the filter of an extension.
#include "UI/App/document/AppFileFilters.h"

#include "scene/kglFileFilter.h"

namespace {

// Each extension of a filter's list for the side, NUL-separated and ended by "".
template <typename Each>
void ForEachExtension(kglFileFilter* filter, int side, Each each)
{
    // Each filter hands back its extensions as one buffer of NUL-separated texts. The loop steps
    // past each text and its terminator, and it stops at the empty text or at a null buffer. So a
    // filter with no list for the side yields no extension at all.
    for (auto* at = reinterpret_cast<const char16_t*>(filter->Do(FF_OP_EXTENSIONS, uintptr_t(side), 0)); at && *at;
         at += std::char_traits<char16_t>::length(at) + 1)
        each(at);
}

// Null when the filter has nothing for the side. Both loops of the builder skip such a filter, so
// it gets no dialog position.
const char16_t* Description(kglFileFilter* filter, int side)
{
    return reinterpret_cast<const char16_t*>(filter->Do(FF_OP_DESCRIPTION, uintptr_t(side), 0));
}

}  // namespace

std::u16string AppBuildFileFilterString(int side, bool withAll, kglFastMesh<int32_t>& positions,
                                        const AppFilterListTexts& texts)
{
    std::u16string list;
    if (withAll) {
        list += texts.allFiles;
        list += u'\0';
        list += u"*.*";
        list += u'\0';
        list += texts.allSupported;
        list += u'\0';
        // The supported patterns are gathered apart and searched before each append, so a pattern
        // listed by several filters appears once. Two ".dxf" importers give "*.dxf;" a single
        // time.
        std::u16string patterns;
        for (int i = 0; i < kglFileFilterCount(); ++i)
            if (Description(kglGetFileFilter(i), side))
                ForEachExtension(kglGetFileFilter(i), side, [&](const char16_t* extension) {
                    const std::u16string pattern = u"*." + std::u16string(extension) + u";";
                    if (patterns.find(pattern) == std::u16string::npos)
                        patterns += pattern;
                });
        list += patterns;
        list += u'\0';
    }
    // Rebuilt from empty on every call, so entry k is the registry index of the k-th listed filter
    // counted after the "all" entries.
    positions.SetCount(0, 0);
    for (int i = 0; i < kglFileFilterCount(); ++i) {
        kglFileFilter* filter = kglGetFileFilter(i);
        const char16_t* description = Description(filter, side);
        if (!description)
            continue;
        list += description;
        list += u'\0';
        ForEachExtension(filter, side, [&](const char16_t* extension) { list += u"*." + std::u16string(extension) + u";"; });
        list += u'\0';
        positions.Append(i);
    }
    // Together with the NUL of the last pattern text, this makes the empty text that ends the
    // list.
    list += u'\0';
    return list;
}

int AppFindFileFilter(const char16_t* extension, int filterId)
{
    // A null or empty extension returns -1 without searching the registry.
    return extension && *extension ? kglFindFileFilter(extension, APP_FILTERS_IMPORT, filterId) : -1;
}

int AppFindFileFilterForSave(const char16_t* extension, int filterId)
{
    if (!extension || !*extension)
        return -1;
    const int index = kglFindFileFilter(extension, APP_FILTERS_EXPORT, filterId);
    kglFastMesh<int32_t> positions;
    AppBuildFileFilterString(APP_FILTERS_EXPORT, false, positions);
    // The registry index is looked up in the export list built without the "all" entries, so the
    // result is that list's 1-based position. A filter without a description for the export side
    // is not listed and gives -1.
    const int at = index < 0 ? -1 : positions.IndexOf(index, 0);
    return at < 0 ? -1 : at + 1;
}

int AppFilterId(int registryIndex)
{
    kglFileFilter* filter = kglGetFileFilter(registryIndex);
    return filter ? int(filter->Do(FF_OP_FILTER_ID, 0, 0)) : -1;
}
