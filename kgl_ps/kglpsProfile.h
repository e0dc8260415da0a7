// Fields of the bridge's option records read from and written to INI sections: integers as
// decimal text, reals written with "%g" and read back only when they parse, strings as they are.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "core/kglString.h"

// Each reader keeps the field when the key is missing; a real also when its text is no number.
void kglpsProfileRead(const kglString& section, const kglString& key, int32_t& field, const kglString& file);
void kglpsProfileRead(const kglString& section, const kglString& key, double& field, const kglString& file);
void kglpsProfileRead(const kglString& section, const kglString& key, kglString& field, const kglString& file);
void kglpsProfileWrite(const kglString& section, const kglString& key, int32_t value, const kglString& file);
void kglpsProfileWrite(const kglString& section, const kglString& key, double value, const kglString& file);
void kglpsProfileWrite(const kglString& section, const kglString& key, const kglString& value,
                       const kglString& file);

// One keyed field of an option record, so a record reads and writes its section from one table.
template <class Options>
struct kglpsProfileKey {
    const kglString* name;
    std::variant<int32_t Options::*, double Options::*, kglString Options::*> field;
};

template <class Options>
void kglpsProfileReadKeys(const kglString& section, std::span<const kglpsProfileKey<Options>> keys,
                          Options& options, const kglString& file) {
    for (const kglpsProfileKey<Options>& key : keys)
        std::visit([&](auto member) { kglpsProfileRead(section, *key.name, options.*member, file); }, key.field);
}

template <class Options>
void kglpsProfileWriteKeys(const kglString& section, std::span<const kglpsProfileKey<Options>> keys,
                           const Options& options, const kglString& file) {
    for (const kglpsProfileKey<Options>& key : keys)
        std::visit([&](auto member) { kglpsProfileWrite(section, *key.name, options.*member, file); }, key.field);
}
