// UTF-16 to UTF-8 into a caller's buffer in one pass, for writers that encode straight into a
// file's window and learn the length as they go; kept out of kglString.h, which every file reads.
#pragma once

#include <cstddef>
#include <string_view>

// Needs room for three bytes a unit; the bytes written. Unpaired surrogates become U+FFFD.
size_t kglUtf8Encode(std::u16string_view wide, char* out);
