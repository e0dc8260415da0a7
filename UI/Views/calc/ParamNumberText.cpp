// Number text of the parameter controls on UTF-16 text, without the C library's locale.
#include "UI/Views/calc/ParamNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "UI/WindowLib/calc/wlNumberText.h"
#include "scene/history/kglMTParameter.h"

void FormatParamNumber(char16_t* buffer, size_t capacity, double x, int precision)
{
    if (capacity == 0)
        return;
    // Any value within 1e-6 of zero, including -0.0, is written as exactly 0. For example, -1e-9
    // shows as "0" rather than "-1e-09".
    if (std::fabs(x) < 1e-6)
        x = 0.0;
    // Wide enough for every double in fixed form with the decimals kept below.
    char text[512];
    std::to_chars_result r;
    if (precision == -1)
        r = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6);
    else {
        // "%.*f" and "%.*g" take a negative precision as the default of 6.
        int p = precision < 0 ? 6 : precision > 100 ? 100 : precision;
        // With precision 3, the value 12.5 takes the fixed form "12.500". The value 0.0125 takes
        // the general form with 3 significant digits, "0.0125", which also drops trailing zeros.
        r = std::to_chars(text, text + sizeof text, x,
                          std::fabs(x) >= 1.0 ? std::chars_format::fixed : std::chars_format::general, p);
    }
    size_t n = 0;
    // to_chars writes only ASCII characters, so widening each char gives the same text. Stopping
    // at capacity - 1 keeps room for the terminator written after the loop.
    for (const char* c = text; c < r.ptr && n + 1 < capacity; c++)
        buffer[n++] = char16_t(*c);
    buffer[n] = 0;
}

static ParamTypedValue StoreDouble(kglMTParameter& param, double v, double lastShown, double tolerance)
{
    // param.value must point to a double. The typed value is stored first, so ClampDouble acts on
    // it in place.
    double& value = *static_cast<double*>(param.value);
    value = v;
    bool beep = param.ClampDouble() != 0;
    // The test uses the clamped value, so a clamp that brings the value back to lastShown beeps
    // without committing. With a tolerance of 0 the first test always holds, and only inequality
    // decides.
    return {true, beep, std::fabs(value - lastShown) >= tolerance && value != lastShown};
}

static ParamTypedValue StoreInt(kglMTParameter& param, int v, int lastShown)
{
    int32_t& value = *static_cast<int32_t*>(param.value);
    value = v;
    bool beep = param.ClampInt() != 0;
    return {true, beep, value != lastShown};
}

ParamTypedValue TypeParamDouble(kglMTParameter& param, const char16_t* text, double lastShown)
{
    double v;
    if (!wlParseDouble(text, &v))
        return {};
    // With lastShown 0.5, typing 0.50000005 is stored but not committed, because it differs by
    // only 5e-8.
    return StoreDouble(param, v, lastShown, 1e-7);
}

ParamTypedValue StepParamDouble(kglMTParameter& param, const char16_t* text, int direction, double lastShown)
{
    double v;
    // The sum is not finite when v is an infinity or NaN, or when the step overflows, as with
    // 1.7e308 plus a step of 1e308. In those cases nothing is stored.
    if (!wlParseDouble(text, &v) || !std::isfinite(v + direction * param.largeStep))
        return {};
    return StoreDouble(param, v + direction * param.largeStep, lastShown, 0.0);
}

ParamTypedValue TypeParamInt(kglMTParameter& param, const char16_t* text, int lastShown)
{
    int v;
    if (!wlParseInt(text, &v))
        return {};
    return StoreInt(param, v, lastShown);
}

ParamTypedValue StepParamInt(kglMTParameter& param, const char16_t* text, int direction, int lastShown)
{
    int v;
    // A step past the int range is no number either.
    if (!wlParseInt(text, &v) || (direction > 0 && v == INT32_MAX) || (direction < 0 && v == INT32_MIN))
        return {};
    // Ints move by direction itself; largeStep is not used.
    return StoreInt(param, v + direction, lastShown);
}
