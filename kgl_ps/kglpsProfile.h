// Fields of the bridge's option records read from and written to INI sections: integers as
// decimal text, reals written with "%g" and read back only when they parse, strings as they are.
#pragma once

#include <cstdint>

#include "core/kglString.h"

// Each reader keeps the field when the key is missing; a real also when its text is no number.
void kglpsProfileReadInt(const kglString& section, const kglString& key, int32_t& field, const kglString& file);
void kglpsProfileReadReal(const kglString& section, const kglString& key, double& field, const kglString& file);
void kglpsProfileReadString(const kglString& section, const kglString& key, kglString& field, const kglString& file);
void kglpsProfileWriteInt(const kglString& section, const kglString& key, int32_t value, const kglString& file);
void kglpsProfileWriteReal(const kglString& section, const kglString& key, double value, const kglString& file);
void kglpsProfileWriteString(const kglString& section, const kglString& key, const kglString& value,
                             const kglString& file);
