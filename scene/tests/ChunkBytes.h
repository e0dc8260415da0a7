// Building expected chunk-file bytes in tests, field by field as the file layouts give them.
#pragma once

#include <cstring>
#include <initializer_list>

#include "scene/kglAnimChannel.h"
#include "scene/tests/StreamFile.h"

inline void PutDouble(Bytes& b, double v)
{
    uint8_t bytes[8];
    memcpy(bytes, &v, 8);
    b.insert(b.end(), bytes, bytes + 8);
}

inline void PutDoubles(Bytes& b, std::initializer_list<double> values)
{
    for (double v : values)
        PutDouble(b, v);
}

// A text with a 4-byte count and no terminator; with `terminated`, a zero byte follows that the
// count does not include.
inline void PutText(Bytes& b, const char* text, bool terminated = false)
{
    Put32(b, uint32_t(strlen(text)));
    b.insert(b.end(), text, text + strlen(text));
    if (terminated)
        b.push_back(0);
}

inline void PutBytes(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

inline Bytes Chunk(const char (&id)[5], const Bytes& payload)
{
    Bytes chunk;
    PutId(chunk, id);
    Put32(chunk, uint32_t(payload.size()));
    PutBytes(chunk, payload);
    return chunk;
}

// An "akfc" chunk of a track without keys, as a new channel writes it.
inline Bytes EmptyTrackChunk(const char* name, double defaultValue)
{
    Bytes payload;
    PutText(payload, name);
    Put32(payload, 0);  // keys
    PutDouble(payload, defaultValue);
    Put32(payload, ANIM_KEY_LINEAR);
    Put32(payload, ANIM_RANGE_HOLD);
    Put32(payload, ANIM_RANGE_HOLD);
    Put32(payload, ANIM_EASE_OFF);
    return Chunk("akfc", payload);
}

// The "anim" chunk of a new channel: its nine standard tracks.
inline Bytes NewAnimChunk()
{
    Bytes payload;
    Put32(payload, 9);
    for (int i = 0; i < 9; i++) {
        std::string name = kglString(kglAnimTrackNames[i]).ToUtf8();
        PutBytes(payload, EmptyTrackChunk(name.c_str(), i >= 6 ? 1.0 : 0.0));
    }
    return Chunk("anim", payload);
}
