// Version word fields and texts.
#include "core/kglVersion.h"

#include "core/kglString.h"

#include <string>

namespace {

// Resolve maps the word 0 to KGL_VERSION_WORD and passes any other word through, so every field
// accessor below reads 0 as this program's own version.
uint32_t Resolve(uint32_t word) { return word ? word : KGL_VERSION_WORD; }

} // namespace

// The year takes the top 8 bits, the minor bits 20–23, the letter bits 16–19 and the build the low
// 16; for 0x0E1200B0 that gives 0x0E = 14 (so 2014), minor 1, letter 2 and build 0xB0 = 176.
int kglVersionYear(uint32_t word) { return int(Resolve(word) >> 24); }
int kglVersionFullYear(uint32_t word) { return kglVersionYear(word) + 2000; }
int kglVersionMinor(uint32_t word) { return int(Resolve(word) >> 20 & 0xF); }
int kglVersionLetter(uint32_t word) { return int(Resolve(word) >> 16 & 0xF); }
int kglVersionBuild(uint32_t word) { return int(Resolve(word) & 0xFFFF); }

const char16_t* kglFormatVersion(int mode, uint32_t word)
{
    // Each call overwrites this one static buffer, so the returned pointer holds its text only
    // until the next call.
    static std::u16string text;
    int year = kglVersionFullYear(word), minor = kglVersionMinor(word), letter = kglVersionLetter(word);
    int build = kglVersionBuild(word);
    // Letter 1 maps to 'a' and 2 to 'b'. For letter 0 the character is never printed, because
    // every format with %c runs only when letter is nonzero.
    char16_t letterChar = char16_t(u'a' - 1 + letter);
    std::u16string base;
    // A minor of 0 drops both the minor and the letter from the base. So the word 0x0E000F81 gives
    // "2014", while mode 1 still prints "2014.0.3969".
    if (minor == 0)
        base = kglFormatWide(u"%d", year);
    else if (letter)
        base = kglFormatWide(u"%d.%d%c", year, minor, letterChar);
    else
        base = kglFormatWide(u"%d.%d", year, minor);

    switch (mode) {
    case 0: text = base; break;
    case 1:
        text = letter ? kglFormatWide(u"%d.%d%c.%d", year, minor, letterChar, build)
                      : kglFormatWide(u"%d.%d.%d", year, minor, build);
        break;
    case 2: text = kglFormatWide(u"%s build %d", base.c_str(), build); break;
    // Any mode outside 0–2, negative ones included, leaves the buffer empty.
    default: text.clear(); break;
    }
    return text.c_str();
}
