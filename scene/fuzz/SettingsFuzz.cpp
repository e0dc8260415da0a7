// libFuzzer target of the settings reader and writer: any bytes as a settings file are listed,
// read and edited without a crash, a write past a buffer or a leak. Sections and keys are listed
// into buffers of every small size, each exactly as large as it claims; a key written with
// success then reads back.
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"

#include "core/fuzz/FuzzInputFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lists into buffers of sizes 0 to two past the whole list (at most 64), each allocated to its
// size so that a sanitizer sees the least overrun; answers the whole list.
std::vector<char16_t> ListEverySize(const char16_t* section, const char16_t* file) {
    std::vector<char16_t> whole(4096);
    uint32_t n = kglGetPrivateProfileString(section, nullptr, u"", whole.data(), 4096, file);
    if (n > 4094) abort();
    for (uint32_t size = 0; size <= std::min<uint32_t>(n + 2, 64); size++) {
        std::unique_ptr<char16_t[]> buffer(size ? new char16_t[size] : nullptr);
        uint32_t answer = kglGetPrivateProfileString(section, nullptr, u"", buffer.get(), size, file);
        if (size && answer >= size) abort();
    }
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInputFile input("input.ini");
    input.Write(data, size);
    const char16_t* file = input.wide.c_str();

    std::vector<char16_t> sections = ListEverySize(nullptr, file);
    std::u16string first(sections.data());
    if (!first.empty()) {
        ListEverySize(first.c_str(), file);
        char16_t value[16];
        kglGetPrivateProfileString(first.c_str(), u"k", u"d", value, 16, file);
        kglGetPrivateProfileInt(first.c_str(), u"k", 0, file);
    }
    // Into the first section when there is one, else into a new one; then the same key again.
    const char16_t* section = first.empty() ? u"S" : first.c_str();
    for (const char16_t* written : {u"v", u"w"}) {
        if (kglWritePrivateProfileString(section, u"k", written, file) != 1) continue;
        char16_t back[8];
        kglGetPrivateProfileString(section, u"k", u"", back, 8, file);
        if (std::u16string(back) != written) abort();
    }
    return 0;
}
