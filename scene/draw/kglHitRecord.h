// One record of the display library's selection buffer, read in place: three header words
// (name count, depth range) and the names. Pointer names were pushed as ids and come back as
// pointers through the display object that drew the pass.
#pragma once

#include <cstdint>
#include <string>

class kglEntity;
class kglLorix;
class kglModelingTool;
class kglNode;

enum kglHitType : int32_t { HIT_OBJECT = 0, HIT_MT_HOTSPOT = 1 };

class kglHitRecord
{
public:
    // words: the record's first word; display: the object whose last selection pass wrote it.
    kglHitRecord(const uint32_t* words, const kglLorix& display) : words(words), display(&display) {}

    uint32_t NameCount() const { return words[0]; }
    uint32_t ZMin() const { return words[1]; }
    uint32_t ZMax() const { return words[2]; }
    int32_t HitType() const { return NameCount() ? int32_t(Name(0)) : -1; }
    // Names 0 .. NameCount() - 1.
    uint32_t Name(uint32_t i) const { return words[3 + i]; }
    const uint32_t* Words() const { return words; }

    // Bytes of the record; the next record follows directly.
    uint32_t Size() const { return 12 + 4 * NameCount(); }
    kglHitRecord Next() const { return kglHitRecord(words + 3 + NameCount(), *display); }

    bool IsValid() const;
    bool HasSubEntity() const { return NameCount() >= 4; }

    // Object hits.
    kglNode* GetNode() const { return static_cast<kglNode*>(PointerName(1)); }
    kglEntity* GetEntity() const { return static_cast<kglEntity*>(PointerName(2)); }
    uint32_t GetEntityPS() const { return NameCount() > 3 ? Name(3) : 0; }
    // Handle hits of a modelling tool.
    kglModelingTool* GetTool() const { return static_cast<kglModelingTool*>(PointerName(1)); }
    kglNode* GetToolNode() const { return static_cast<kglNode*>(PointerName(2)); }
    int32_t GetParam() const { return NameCount() > 3 ? int32_t(Name(3) & 0xFFFF) : 0; }
    int32_t GetItem() const { return NameCount() > 4 ? int32_t(Name(4)) : 0; }

    // The record as the debug log shows it.
    std::string DumpText() const;
    void Dump() const;

private:
    void* PointerName(uint32_t i) const;

    const uint32_t* words;
    const kglLorix* display;
};
