// The user-interface colours: start values, the settings lines and the colours they give the
// world.
#include "UI/App/shell/UIColorSet.h"

#include <charconv>
#include <string>

#include "UI/App/shell/kglSettingsValues.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

// Red goes in the low byte: the 0xBBGGRR layout that GetColor unpacks.
constexpr uint32_t RGB3(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// One start colour per entry, in entry order.
constexpr uint32_t startColors[UIColorSet::count] = {
    RGB3(240, 240, 240), RGB3(140, 140, 140), RGB3(192, 192, 192), RGB3(175, 175, 175), RGB3(235, 235, 235),
    RGB3(180, 190, 205), RGB3(121, 18, 121),  RGB3(255, 128, 0),   RGB3(255, 0, 0),     RGB3(0, 128, 0),
    RGB3(255, 255, 0),   RGB3(0, 255, 255),   RGB3(204, 204, 0),   RGB3(0, 128, 0),     RGB3(255, 128, 64),
    RGB3(140, 130, 189), RGB3(104, 108, 166), RGB3(105, 105, 105), RGB3(54, 54, 75),    RGB3(255, 255, 255),
    RGB3(38, 45, 93),    RGB3(0, 0, 0)};

// Only entries 2 to 4 carry an override.
bool HasOverride(int entry) { return entry >= 2 && entry <= 4; }

// Example: Key("Color", 7) gives u"Color7" and Key("", 1) gives u"1".
std::u16string Key(const char* name, int entry) { return kglUtf8ToUtf16(name + std::to_string(entry)); }

// A key whose whole value is a decimal number in range; anything else leaves target as it was.
bool ReadDecimal(const char16_t* section, const std::u16string& key, uint32_t limit, uint32_t& target,
                 const char16_t* file)
{
    const std::string text = kglReadSettingText(section, key.c_str(), file);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses an empty value, text after the digits and a value over limit. For a colour, "12 "
    // and "16777216" both leave it unchanged.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit)
        return false;
    target = value;
    return true;
}

}  // namespace

UIColorSet::UIColorSet()
{
    for (int i = 0; i < count; ++i)
        colors[i] = startColors[i];
    // Entry 4 starts with its override on, and entries 2 and 3 start with it off.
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

// The top byte is dropped, keeping each colour within the 24 bits Read accepts.
void UIColorSet::SetColor(int entry, uint32_t colour) { colors[entry] = colour & 0xFFFFFF; }

// 2 marks an entry that has no override.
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
        // A missing or refused key leaves the colour as it was.
        ReadDecimal(section, Key("Color", i), 0xFFFFFF, colors[i], file);
        uint32_t on = 0;
        // Only entries 2 to 4 read an Override key; any nonzero value sets it to 1.
        if (HasOverride(i) && ReadDecimal(section, Key("Override", i), 1, on, file))
            SetOverride(i, int(on));
    }
}

void UIColorSet::Write(const char16_t* file, const char16_t* section) const
{
    section = section ? section : u"UIColors";
    for (int i = 0; i < count; ++i) {
        kglWritePrivateProfileString(section, Key("Color", i).c_str(), kglUtf8ToUtf16(std::to_string(colors[i])).c_str(), file);
        // Every entry gets an Override key, 2 for those without one, which Read never reads back.
        kglWritePrivateProfileString(section, Key("Override", i).c_str(), Key("", GetOverride(i)).c_str(), file);
    }
}

const uint32_t* UIColorSet::GetPanelColour(int entry) const
{
    // The pointer points into this object and is valid only while it exists.
    return GetOverride(entry) == 1 ? &colors[entry] : nullptr;
}

void UIColorSet::StoreWorldColors(kglWorld& world) const
{
    kglWorldColors& c = world.colors;
    // Entries 5 to 14 go in order to color5 to color14.
    kglVector4* targets[] = {&c.color5, &c.color6, &c.color7, &c.color8, &c.color9, &c.color10, &c.color11,
                             &c.color12, &c.color13, &c.color14};
    for (int i = 0; i < 10; ++i)
        *targets[i] = kglColorFromRGB(colors[5 + i]);
    // Entry 5 also becomes the main object's default colour and the colour of new leaves.
    kglGetMain()->defaultColor = c.color5;
    kglDefaultLeafColor = c.color5;
    kglSnap& snap = *world.GetSnap();
    for (int g = 0; g < kglSnap::kglGridLevels; ++g)
        snap.levels[g].color = kglColorFromRGB(colors[15 + g]);
    c.color19 = kglColorFromRGB(colors[19]);
    c.color20 = kglColorFromRGB(colors[20]);
}
