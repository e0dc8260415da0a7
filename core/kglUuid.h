// UUIDs: new random (version 4) identifiers, their 36-character text form with hyphens and no
// braces, and parsing that form back.
#pragma once

#include <cstdint>

// The layout of the Windows GUID record, so that records pass to and from Win32 code unchanged.
struct kglGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    bool operator==(const kglGuid&) const = default;
};

// Characters of the text form, terminator included.
inline constexpr int kglUuidTextSize = 37;

// Fills the record with a new version 4 UUID; always 1.
int kglUuidCreate(kglGuid* guid);
// Lower-case text into the buffer (kglUuidTextSize characters), or into one buffer per thread
// kept by the library when none is given; returns the buffer.
char16_t* kglUuidToString(const kglGuid* guid, char16_t* buffer);
char16_t* kglNewUuidString(char16_t* buffer);
// Parses the text form (either case) into the record and returns it; a null or malformed text
// gives the nil UUID.
kglGuid* kglUuidFromString(kglGuid* guid, const char16_t* text);
