// Text output of arrays of 32-bit integers, for the debug log and for strings.
#include "core/kglFastMesh.h"

#include <cstdio>
#include <string>

#include "core/kglDebug.h"
#include "core/kglString.h"

namespace {

std::string Int32sText(const int32_t* items, uint32_t n, int hex) {
    std::string text = "{ ";
    char number[16];
    for (uint32_t i = 0; i < n; i++) {
        if (hex)
            std::snprintf(number, sizeof number, "%x", uint32_t(items[i]));
        else
            std::snprintf(number, sizeof number, "%d", items[i]);
        if (i) text += ", ";
        text += number;
    }
    return text + " }";
}

}  // namespace

void kglDumpInt32s(const int32_t* items, uint32_t n, int hex) {
    // One call, so that lines of other threads never land inside the list.
    kglDebugPrintf("%s\n", Int32sText(items, n, hex).c_str());
}

void kglFormatInt32s(kglString& out, const int32_t* items, uint32_t n, int hex) {
    std::string text = Int32sText(items, n, hex);
    out.Append(std::u16string(text.begin(), text.end()).c_str());
}
