// Typed reads of single values from the settings file: each answers the caller's default, or
// leaves the target alone, when the key is missing or its text does not parse, and never reads
// more than its buffer holds.
#pragma once

#include <cstdint>
#include <string>

#include "core/kglString.h"

// The value as UTF-8, read into a buffer of size characters (longer values are cut).
std::string kglReadSettingText(const char16_t* section, const char16_t* key, const char16_t* file,
                               uint32_t size = 260);
// A leading decimal or "0x" integer in the range of int32_t, else the default.
int32_t kglReadSettingInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                          const char16_t* file);
// A leading number, else the default.
double kglReadSettingDouble(const char16_t* section, const char16_t* key, double defaultValue,
                            const char16_t* file);
// True, with the value in target, only when the text parses.
bool kglTryReadSettingInt(const char16_t* section, const char16_t* key, int32_t& target, const char16_t* file);
bool kglTryReadSettingDouble(const char16_t* section, const char16_t* key, double& target, const char16_t* file);
kglString kglReadSettingString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               const char16_t* file);
// Scans text with a format of number conversions only; true when every one of them matched.
bool kglParseNumbers(const std::string& text, const char* format, ...);
