// The one style all dimensions are drawn in: arrow, gaps, overshoots, centre marks, text
// placement, digits and colour. Lengths are page device units; the screen draws them at 0.05.
// The digits and the arrow length come from the settings file (section "Dimensions") and the
// model file's "DIMS" record.
#pragma once

#include <cstdint>

#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglVector.h"

// The factor of style lengths on screen (pixels) and on pages (device units).
inline constexpr double kglDimScreenFactor = 0.05;
inline constexpr double kglDimPageFactor = 1.0;

struct kglDimensionStyle {
    // The arrow symbol on pages: -1 none, 0 filled, 1 outline, 2 open, 3 tick, 4 open right
    // angle, 5 circle, 6 small circle. Pages set it while they draw.
    int32_t nArrowKind = 0;
    double dExtOvershoot = 85.0395;
    double dOutsideOffset = -1.0;  // negative: computed
    double dTextGap = 113.386;
    double dArrowLength = 170.079;
    double dCenterMarkSize = 283.465;
    double dMinInsideLength = -1.0;  // negative: computed
    int32_t bTextHorizontal = 0;
    double dTextAngle = 0;
    double dTextShiftAlong = 0;
    double dTextShiftAcross = 0;
    kglString strFontFace{u"Arial"};
    int32_t nDecimalDigits = 2;
    int32_t nDecimalDigitsAng = 0;
    kglVector4 vDimColor{0.5, 0, 0.5, 1};

    // Digits as texts are formatted with them: a settings or model file's value outside 0 to 15
    // is held at the nearer end.
    int LengthDigits() const;
    int AngleDigits() const;

    // Keys "DecimalDigits", "DecimalDigitsAng" and "ArrowLength" of section "Dimensions".
    void ReadSettings(const char16_t* file);
    // The "DIMS" chunk, whole; 0 after a failed write.
    int WriteRecord(kglStream* stream) const;
    static uint32_t ChunkId() { return kglChunkId("DIMS"); }
    // The caller has opened the "DIMS" chunk. The angle digits become 0 first, so records
    // without them read as 0.
    int ReadRecord(kglStream* stream);
};

// The program's style, read from the settings file at its first use.
kglDimensionStyle& kglDimStyle();
