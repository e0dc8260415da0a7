// Page objects of the drawing pages: a rectangle of the page in twips with a content of its kind,
// driven through one op protocol. Kinds whose content this build cannot show yet are kept as
// stored objects, so that pages survive a load and a save unchanged.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

struct kglStream;
class kglDrawing_AppCallback;

enum kglDrawingObjKind : uint32_t
{
    DOBJ_KIND_VIEW = 0,
    DOBJ_KIND_MULTIVIEW = 1,
    DOBJ_KIND_TEXT = 2,
    DOBJ_KIND_RECT = 3,
    DOBJ_KIND_BITMAP = 4,
    DOBJ_KIND_LINEART = 5,
    DOBJ_KIND_COUNT = 6,
};

// The kind's chunk id, 0 for an unknown kind; -1 from kglDrawingObjKindOfChunk for an unknown id.
uint32_t kglDrawingObjChunkId(uint32_t kind);
int kglDrawingObjKindOfChunk(uint32_t chunkId);

enum kglDrawingObjMessage : uint32_t
{
    DOBJ_MSG_GET_POS = 0,        // int* x, int* y
    DOBJ_MSG_SET_POS = 1,        // int x, int y
    DOBJ_MSG_GET_SIZE = 2,       // int* width, int* height
    DOBJ_MSG_DRAW = 3,           // device context (null: measure only), world, printing flag
    DOBJ_MSG_EDIT = 4,           // parent window
    DOBJ_MSG_WRITE = 5,          // kglStream*
    DOBJ_MSG_READ = 6,           // kglStream* at the payload
    DOBJ_MSG_RELEASE_VIEWS = 7,
    DOBJ_MSG_CLEAR_CACHE = 8,
    DOBJ_MSG_CLONE = 9,          // answers a new object, owned by the caller
    DOBJ_MSG_RESIZE = 10,        // int width, int height, int mode
    DOBJ_MSG_SET_TEXT = 1000,    // wide C string
};

class kglDrawing_Obj
{
public:
    kglDrawing_AppCallback* callback;
    int32_t x = 0, y = 0;  // top left, twips; y grows downwards
    int32_t width = 0, height = 0;

    explicit kglDrawing_Obj(kglDrawing_AppCallback* cb) : callback(cb) {}
    kglDrawing_Obj(const kglDrawing_Obj&) = default;
    virtual ~kglDrawing_Obj() = default;
    virtual void Release() { delete this; }
    // Ops a kind does not handle answer 0.
    virtual intptr_t Message(uint32_t op, ...);
    virtual intptr_t MessageProc(uint32_t op, va_list args);
};

// A page object of a kind this build does not build yet: it keeps its kind, its rectangle and
// the rest of its chunk's payload, and writes them back as they came.
class kglDrawing_Obj_Stored : public kglDrawing_Obj
{
public:
    kglDrawing_Obj_Stored(kglDrawing_AppCallback* cb, uint32_t kind) : kglDrawing_Obj(cb), kind(kind) {}
    intptr_t MessageProc(uint32_t op, va_list args) override;

    uint32_t GetKind() const { return kind; }

private:
    int Write(kglStream* stream) const;
    int Read(kglStream* stream);

    uint32_t kind;
    uint32_t restSize = 0;
    std::unique_ptr<uint8_t[]> rest;
};
