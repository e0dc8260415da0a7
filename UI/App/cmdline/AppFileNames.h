// A file name made to follow the file type chosen in a save dialog, and a document's short name.
#pragma once

#include <vector>

#include "core/kglString.h"

// The name ending in the new extension (given without its dot). A name without an extension
// gets a dot and the new one; an extension is replaced, unless keepUnknown is set and no entry
// of known (extensions of every listed filter, any case) names it: then it stays part of the
// name and the new extension follows it.
kglString AppNameForFilter(const kglString& name, const kglString& extension, const std::vector<kglString>& known,
                           bool keepUnknown);

// The name a document shows for its path: the part after the last backslash, else after a
// colon, else the whole path; at most 79 characters.
kglString AppDocumentShortName(const kglString& path);
