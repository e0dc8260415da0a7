// The file name of a Save As or export dialog following the chosen file type: the name is made
// to end in the first extension of the chosen filter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name ending in extension (without its dot). A name without an extension (none after the
// last backslash) gets a dot and the extension; an existing extension is replaced, except that,
// with known given, an extension none of known lists (compared without case) stays part of the
// name and the new one is appended after a dot.
std::u16string kglNameWithExtension(std::u16string_view name, std::u16string_view extension,
                                    const std::vector<std::u16string>* known = nullptr);

// The export extensions of the filters at these positions of the filter table, in order.
std::vector<std::u16string> kglExportExtensions(const std::vector<int>& filterIndices);
