// Reading and writing the tessellation presets' settings keys.
#include "scene/kglTessSettings.h"

#include <cstdio>
#include <string>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/kglTessInfo.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kTransparentFlag = 0x80;
constexpr char16_t kTessSection[] = u"Tesselation";
constexpr char16_t kCustomSection[] = u"Custom Tessellation";

// One preset's keys: Method, Res, MinRes and MaxRes after its prefix, and its tolerance key.
struct PresetKeys {
    const char16_t* prefix;
    const char16_t* toleranceKey;  // null: the preset's tolerance has no key
};
constexpr PresetKeys kWireframeKeys{u"Wireframe", nullptr};
constexpr PresetKeys kShadedKeys{u"Shaded", u"Tolerance"};
constexpr PresetKeys kLinesKeys{u"Lines", u"LinesTol"};

const char16_t* FileOrSettings(const char16_t* file)
{
    return file ? file : kglGetFolder(KGL_FOLDER_SETTINGS);
}

// Joins prefix and field; for example, "Shaded" and "MinRes" give "ShadedMinRes".
std::u16string Key(const PresetKeys& keys, const char16_t* field)
{
    return std::u16string(keys.prefix) + field;
}

uint32_t ReadInt(const char16_t* section, const std::u16string& key, uint32_t current, const char16_t* file)
{
    // The current value is the default, so a missing key keeps it. The conversions to int32_t and
    // back are modular, so 0xFFFFFFFF goes in as -1 and -1 comes back as 0xFFFFFFFF.
    return uint32_t(kglGetPrivateProfileInt(section, key.c_str(), int32_t(current), file));
}

// A number read as "%lf" would read it; 0.01 when the key is missing or does not start with one.
double ReadTolerance(const char16_t* section, const char16_t* key, const char16_t* file)
{
    char16_t text[64];
    kglGetPrivateProfileString(section, key, u"0.01", text, 64, file);
    double value;
    // Only the leading number counts: "0.5mm" reads as 0.5. Text with no leading number falls back
    // to 0.01, just as a missing key does through the default text.
    return std::sscanf(kglUtf16ToUtf8(text).c_str(), "%lf", &value) == 1 ? value : 0.01;
}

// With keepMode the preset's mode is not read.
void ReadPreset(kglTessInfo& preset, const PresetKeys& keys, const char16_t* section, bool keepMode,
                const char16_t* file)
{
    // keepMode serves the custom level, whose three modes are fixed. Otherwise the Method key is
    // read with the current mode as its default.
    int32_t mode = keepMode ? preset.mode : int32_t(ReadInt(section, Key(keys, u"Method"), preset.mode, file));
    uint32_t res = ReadInt(section, Key(keys, u"Res"), preset.resolution, file);
    uint32_t lo = ReadInt(section, Key(keys, u"MinRes"), preset.minimum, file);
    uint32_t hi = ReadInt(section, Key(keys, u"MaxRes"), preset.maximum, file);
    // Without a tolerance key the preset keeps its tolerance, and Set below still applies the
    // floor to whichever value is used.
    double tol = keys.toleranceKey ? ReadTolerance(section, keys.toleranceKey, file) : preset.tolerance;
    preset.Set(mode, res, lo, hi, tol);
}

bool WriteValue(const std::u16string& key, const std::u16string& value, const char16_t* file)
{
    // Every write goes to the custom section, and only an answer of exactly 1 counts as success.
    return kglWritePrivateProfileString(kCustomSection, key.c_str(), value.c_str(), file) == 1;
}

bool WritePreset(const kglTessInfo& preset, const PresetKeys& keys, const char16_t* file)
{
    // Each key is written even after an earlier one failed, because &= does not short-circuit; the
    // result is false if any write failed.
    bool ok = WriteValue(Key(keys, u"Method"), kglFormatWide(u"%d", preset.mode), file);
    ok &= WriteValue(Key(keys, u"Res"), kglFormatWide(u"%u", preset.resolution), file);
    ok &= WriteValue(Key(keys, u"MinRes"), kglFormatWide(u"%u", preset.minimum), file);
    ok &= WriteValue(Key(keys, u"MaxRes"), kglFormatWide(u"%u", preset.maximum), file);
    if (keys.toleranceKey)
        ok &= WriteValue(keys.toleranceKey, kglFormatWide(u"%f", preset.tolerance), file);
    return ok;
}

kglTessLevel& CustomLevel()
{
    // Row 3 of the table is level 4.
    return kglTessPresetTable()[3];
}

}  // namespace

void kglReadTessSettings(kglWorld* world, const char16_t* file)
{
    // Resolved once, so the keys of all three presets and the Transparent switch come from the
    // same file.
    file = FileOrSettings(file);
    ReadPreset(*world->GetWireframeTessInfo(), kWireframeKeys, kTessSection, false, file);
    ReadPreset(*world->GetShadedTessInfo(), kShadedKeys, kTessSection, false, file);
    ReadPreset(*world->GetLinesTessInfo(), kLinesKeys, kTessSection, false, file);
    // The flag is only ever set here, never cleared, so a key of 0 or a missing key leaves it as
    // it was.
    if (kglGetPrivateProfileInt(kTessSection, u"Transparent", 0, file) != 0)
        *world->GetDisplayFlags() |= kTransparentFlag;
}

void kglReadCustomTessLevel(const char16_t* file)
{
    file = FileOrSettings(file);
    kglTessLevel& level = CustomLevel();
    ReadPreset(level.wireframe, kWireframeKeys, kCustomSection, true, file);
    ReadPreset(level.shaded, kShadedKeys, kCustomSection, true, file);
    // The lines preset's tolerance has no key in this section.
    ReadPreset(level.lines, {u"Lines", nullptr}, kCustomSection, true, file);
}

int kglWriteCustomTessLevel(const char16_t* file)
{
    file = FileOrSettings(file);
    const kglTessLevel& level = CustomLevel();
    bool ok = WritePreset(level.wireframe, kWireframeKeys, file);
    ok &= WritePreset(level.shaded, kShadedKeys, file);
    // As in reading, the lines tolerance is not written, so any LinesTol key in the custom section
    // is left untouched.
    ok &= WritePreset(level.lines, {u"Lines", nullptr}, file);
    return ok ? 1 : 0;
}
