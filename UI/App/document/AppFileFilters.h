// The filter lists of the open, import and save dialogs, built from the registered file filters,
// and the filter a file extension takes.
#pragma once

#include <cstdint>
#include <string>

#include "core/kglFastMesh.h"

// The side of a filter list.
enum AppFilterSide : int { APP_FILTERS_IMPORT = 0, APP_FILTERS_EXPORT = 1 };

struct AppFilterListTexts {
    const char16_t* allFiles = u"All files";        // with "*.*"
    const char16_t* allSupported = u"All supported";  // with every listed pattern
};

// Pairs of NUL-terminated texts (description, patterns) ended by an empty text, as the file
// dialogs take them. positions gets the registry index of the filter at each dialog position
// (the two "all" entries are not in it).
std::u16string AppBuildFileFilterString(int side, bool withAll, kglFastMesh<int32_t>& positions,
                                        const AppFilterListTexts& texts = {});

// The registry index of the import filter for the extension (with or without its dot), -1 when
// none lists it: the one of the wanted id, else the one that claims it, else the first.
int AppFindFileFilter(const char16_t* extension, int filterId);
// The same on the export side, as the 1-based position in the export list without the "all"
// entries; -1 when none.
int AppFindFileFilterForSave(const char16_t* extension, int filterId);

// The id a recent-files entry keeps for the filter at the registry index, -1 for none.
int AppFilterId(int registryIndex);
