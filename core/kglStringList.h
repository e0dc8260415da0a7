// kglStringList: an ordered list of texts, each with a selection mark, kept compactly: the texts
// lie one after another in one character array and a second array holds where each begins.
// The undo store and the selection lists of the modelling tools derive from it.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglStringList {
public:
    kglStringList() = default;
    kglStringList(const kglStringList& other) { Copy(other); }
    kglStringList& operator=(const kglStringList& other);
    virtual ~kglStringList() = default;

    virtual int Clear();
    // 0, with the list cleared, when memory runs out.
    virtual int Copy(const kglStringList& other);
    // Inserts before text index, or appends when index is at or past the count; the new text is
    // not selected. A null text inserts nothing. 0, with the list as before, when memory runs out.
    virtual int Insert(const char16_t* text, uint32_t index);
    virtual int Remove(uint32_t index);
    virtual int BeginAccess() { return 1; }
    virtual int EndAccess() { return 1; }

    uint32_t GetCount() const { return mshOffsets.GetCount(); }
    // Valid until the next change of the list; null past the count.
    const char16_t* GetAt(uint32_t index) const;
    int GetSelectedCount() const { return nSelected; }
    // Any value but 0 selects.
    int SetSelected(uint32_t index, uint8_t value);
    uint8_t IsSelected(uint32_t index) const {
        return index < GetCount() ? mshSelection[index] : 0;
    }
    void SelectAll(int flag);
    void InvertSelection();

protected:
    kglFastMesh<char16_t> mshText;  // every text with its terminator, in list order
    kglFastMesh<uint32_t> mshOffsets;
    kglFastMesh<uint8_t> mshSelection;
    int32_t nSelected = 0;
};
