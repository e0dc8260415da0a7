// The point-editing protocol of the tools with editable points: the messages of the page, the 3D
// views and the frame's commands that insert, delete and mark the entries of a point list,
// decoded once. A tool keeps the entries (points, or separators between them) with a mark each
// and answers the hooks; the entry a message works on is the current item of the parameter
// given with it.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglMTParameter;

class kglPointEditing {
public:
    static bool IsPointEditing(uint32_t message);
    // The answer to a message of the protocol; params are the tool's parameter records.
    intptr_t EditPoints(const kglMTParameter* params, uint32_t message, intptr_t a, intptr_t b);

protected:
    ~kglPointEditing() = default;

    // The parameter whose items are the entries.
    virtual int PointParam() const = 0;
    virtual uint32_t EntryCount() const = 0;
    // An entry that is a point, not a separator.
    virtual bool IsPoint(uint32_t entry) const { return entry < EntryCount(); }
    virtual bool Marked(uint32_t entry) const = 0;
    virtual void SetMark(uint32_t entry, bool mark) = 0;
    // A new point at the entry index, which may be the entry count; false when none was made.
    virtual bool InsertPoint(uint32_t at) = 0;
    // Called on a point entry only.
    virtual void DeletePoint(uint32_t entry) = 0;
    virtual void DeleteMarked() = 0;
    // What a deletion answers once done; tools whose page takes 0 for it say so.
    virtual intptr_t DeletedAnswer() const { return 1; }
    // The point of an entry as the transform tools move it in place; null when they may not.
    virtual kglVector4* MovablePoint(uint32_t entry) { return nullptr; }
    // After marks changed.
    virtual void MarksChanged() {}

private:
    void MarkAll(int how);
    void MarkRange(uint32_t from, uint32_t to);
    intptr_t CollectMarked(kglFastMesh<kglVector4*>* list);
};
