// Folders the shell reports to others: the folder for handing models to the sibling product
// Pellar, and whether the security folder (id 12) is installed.
#pragma once

#include <string>

// Folder 7 when it is set and exists; else folder 20 less its last two components, followed by
// "Pellar/", when that exists; else empty. Native paths ending in '/'.
std::u16string kglPellarFolder();

// Whether folder 12 exists.
bool kglHasSecurityFolder();
