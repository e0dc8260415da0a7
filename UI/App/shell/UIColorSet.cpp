// The user-interface colours: start values, the settings lines and the colours they give the
// world.
#include "UI/App/shell/UIColorSet.h"

#include <string>

#include "UI/App/shell/kglSettingsValues.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t RGB3(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

constexpr uint32_t startColors[UIColorSet::count] = {
    RGB3(240, 240, 240), RGB3(140, 140, 140), RGB3(192, 192, 192), RGB3(175, 175, 175), RGB3(235, 235, 235),
    RGB3(180, 190, 205), RGB3(121, 18, 121),  RGB3(255, 128, 0),   RGB3(255, 0, 0),     RGB3(0, 128, 0),
    RGB3(255, 255, 0),   RGB3(0, 255, 255),   RGB3(204, 204, 0),   RGB3(0, 128, 0),     RGB3(255, 128, 64),
    RGB3(140, 130, 189), RGB3(104, 108, 166), RGB3(105, 105, 105), RGB3(54, 54, 75),    RGB3(255, 255, 255),
    RGB3(38, 45, 93),    RGB3(0, 0, 0)};

bool HasOverride(int entry) { return entry >= 2 && entry <= 4; }

std::u16string Key(const char* name, int entry) { return kglUtf8ToUtf16(name + std::to_string(entry)); }

}  // namespace

UIColorSet::UIColorSet()
{
    for (int i = 0; i < count; ++i)
        colors[i] = startColors[i];
    overrides[4] = 1;
}

uint32_t UIColorSet::GetColor(int entry, double* rgb) const
{
    const uint32_t c = colors[entry];
    if (rgb)
        for (int k = 0; k < 3; ++k)
            rgb[k] = ((c >> (8 * k)) & 0xFF) / 255.0;
    return c;
}

void UIColorSet::SetColor(int entry, uint32_t colour) { colors[entry] = colour & 0xFFFFFF; }

int UIColorSet::GetOverride(int entry) const { return HasOverride(entry) ? overrides[entry] : 2; }

void UIColorSet::SetOverride(int entry, int on)
{
    if (HasOverride(entry))
        overrides[entry] = on ? 1 : 0;
}

void UIColorSet::Read(const char16_t* file, const char16_t* section)
{
    section = section ? section : u"UIColors";
    for (int i = 0; i < count; ++i) {
        int32_t value = 0;
        if (kglTryReadSettingInt(section, Key("Color", i).c_str(), value, file))
            SetColor(i, uint32_t(value));
        if (HasOverride(i) && kglTryReadSettingInt(section, Key("Override", i).c_str(), value, file))
            SetOverride(i, value);
    }
}

void UIColorSet::Write(const char16_t* file, const char16_t* section) const
{
    section = section ? section : u"UIColors";
    for (int i = 0; i < count; ++i) {
        kglWritePrivateProfileString(section, Key("Color", i).c_str(), kglUtf8ToUtf16(std::to_string(colors[i])).c_str(), file);
        kglWritePrivateProfileString(section, Key("Override", i).c_str(), Key("", GetOverride(i)).c_str(), file);
    }
}

void UIColorSet::StoreWorldColors(kglWorld& world) const
{
    kglWorldColors& c = world.colors;
    kglVector4* targets[] = {&c.color5, &c.color6, &c.color7, &c.color8, &c.color9, &c.color10, &c.color11,
                             &c.color12, &c.color13, &c.color14};
    for (int i = 0; i < 10; ++i)
        *targets[i] = kglColorFromRGB(colors[5 + i]);
    kglGetMain()->defaultColor = c.color5;
    kglSnap& snap = *world.GetSnap();
    for (int g = 0; g < kglSnap::kglGridLevels; ++g)
        snap.levels[g].color = kglColorFromRGB(colors[15 + g]);
    c.color19 = kglColorFromRGB(colors[19]);
    c.color20 = kglColorFromRGB(colors[20]);
}
