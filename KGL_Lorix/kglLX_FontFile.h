// The font file that fontconfig offers for a face name: the face itself or one strongly bound to
// it (a metric-compatible stand-in such as Liberation Sans for Arial), else Liberation Sans.
#pragma once

#include <string>

// The file and its face index for a family at a Windows weight (0 the regular one) and slant;
// empty when neither the family nor the fallback has a file.
std::string kglLX_FontFile(const std::string& family, int weight, bool italic, int& index);
