// The dimension style: its settings, its record and its digits.
#include "leaves/kglDimensionStyle.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "scene/kglFFError.h"

namespace {

constexpr int kMaxDigits = 15;

}  // namespace

// A stored 20 becomes 15 and -3 becomes 0.
int kglDimensionStyle::LengthDigits() const { return std::clamp(nDecimalDigits, 0, kMaxDigits); }
int kglDimensionStyle::AngleDigits() const { return std::clamp(nDecimalDigitsAng, 0, kMaxDigits); }

void kglDimensionStyle::ReadSettings(const char16_t* file)
{
    // Missing keys take 2 and 0 digits, and an arrow length of "170.079".
    nDecimalDigits = kglGetPrivateProfileInt(u"Dimensions", u"DecimalDigits", 2, file);
    nDecimalDigitsAng = kglGetPrivateProfileInt(u"Dimensions", u"DecimalDigitsAng", 0, file);
    char16_t text[64];
    kglGetPrivateProfileString(u"Dimensions", u"ArrowLength", u"170.079", text, 64, file);
    kglString value(text);
    // strtod yields 0 for text that does not start with a number.
    dArrowLength = std::strtod(value.ToUtf8().c_str(), nullptr);
}

int kglDimensionStyle::WriteRecord(kglStream* stream) const
{
    kglChunk chunk(ChunkId());
    // The fields are written in the order digits, arrow length, angle digits, which is the order
    // ReadRecord reads them.
    if (chunk.BeginWrite(stream) && kglStreamWrite(stream, &nDecimalDigits, 4, 1) &&
        kglStreamWrite(stream, &dArrowLength, 8, 1) && kglStreamWrite(stream, &nDecimalDigitsAng, 4, 1) &&
        chunk.EndWrite(stream))
        return 1;
    kglFFErrorReport();
    return 0;
}

int kglDimensionStyle::ReadRecord(kglStream* stream)
{
    // Set before any read, so it is 0 whenever the third read does not fill it.
    nDecimalDigitsAng = 0;
    if (kglStreamRead(stream, &nDecimalDigits, 4, 1) && kglStreamRead(stream, &dArrowLength, 8, 1) &&
        kglStreamRead(stream, &nDecimalDigitsAng, 4, 1))
        return 1;
    kglFFErrorReport();
    return 0;
}

kglDimensionStyle& kglDimStyle()
{
    // A function-local static: the settings file is read only at the first call, and later calls
    // return the same object.
    static kglDimensionStyle style = [] {
        kglDimensionStyle s;
        s.ReadSettings(kglGetFolder(KGL_FOLDER_SETTINGS));
        return s;
    }();
    return style;
}
