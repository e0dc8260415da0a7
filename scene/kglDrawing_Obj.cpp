// The page-object op protocol and the stored objects that keep pages of a file intact.
#include "scene/kglDrawing_Obj.h"

#include "core/kglStream.h"
#include "scene/kglBinaryData.h"
#include "scene/kglFFError.h"

#include <cstring>
#include <new>

// Indexed by kglDrawingObjKind, so the order must follow the enum values 0 to 5.
static const uint32_t kindChunkIds[DOBJ_KIND_COUNT] = {
    kglChunkId("view"), kglChunkId("mvie"), kglChunkId("text"),
    kglChunkId("rect"), kglChunkId("bmpr"), kglChunkId("lnar"),
};

uint32_t kglDrawingObjChunkId(uint32_t kind)
{
    return kind < DOBJ_KIND_COUNT ? kindChunkIds[kind] : 0;
}

int kglDrawingObjKindOfChunk(uint32_t chunkId)
{
    // A linear search; the lowest kind with the id wins.
    for (uint32_t k = 0; k < DOBJ_KIND_COUNT; k++)
        if (kindChunkIds[k] == chunkId)
            return int(k);
    return -1;
}

intptr_t kglDrawing_Obj::Message(uint32_t op, ...)
{
    va_list args;
    va_start(args, op);
    // Gathers the arguments into a va_list, so that a kind overrides only MessageProc, and
    // Broadcast can hand it a list it has already gathered.
    intptr_t result = MessageProc(op, args);
    va_end(args);
    return result;
}

intptr_t kglDrawing_Obj::MessageProc(uint32_t op, va_list args)
{
    switch (op) {
    case DOBJ_MSG_GET_POS: {
        // The arguments are taken in the order the op's enum comment gives them.
        int* px = va_arg(args, int*);
        int* py = va_arg(args, int*);
        *px = x;
        *py = y;
        return 1;
    }
    case DOBJ_MSG_SET_POS:
        x = va_arg(args, int);
        y = va_arg(args, int);
        return 1;
    case DOBJ_MSG_GET_SIZE: {
        int* pw = va_arg(args, int*);
        int* ph = va_arg(args, int*);
        *pw = width;
        *ph = height;
        return 1;
    }
    default:
        return 0;
    }
}

intptr_t kglDrawing_Obj_Stored::MessageProc(uint32_t op, va_list args)
{
    switch (op) {
    // Both answer 1 on success and 0 on failure.
    case DOBJ_MSG_WRITE: return Write(va_arg(args, kglStream*));
    case DOBJ_MSG_READ: return Read(va_arg(args, kglStream*));
    case DOBJ_MSG_CLONE: {
        auto* copy = new (std::nothrow) kglDrawing_Obj_Stored(callback, kind);
        if (!copy)
            return 0;
        // Assigning through the base copies the callback and the rectangle. The kind came from the
        // constructor. The payload lives in the derived part, so it is copied separately below.
        static_cast<kglDrawing_Obj&>(*copy) = *this;
        // With no payload the copy keeps no buffer, and its restSize stays 0.
        if (restSize) {
            copy->rest.reset(new (std::nothrow) uint8_t[restSize]);
            if (!copy->rest) {
                delete copy;
                return 0;
            }
            std::memcpy(copy->rest.get(), rest.get(), restSize);
            copy->restSize = restSize;
        }
        // The caller owns the new object.
        return reinterpret_cast<intptr_t>(copy);
    }
    default: return kglDrawing_Obj::MessageProc(op, args);
    }
}

int kglDrawing_Obj_Stored::Write(kglStream* stream) const
{
    kglChunk chunk(kglDrawingObjChunkId(kind));
    if (!chunk.BeginWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    // Writes x, y, width, height, then the payload bytes unchanged, which is the order Read takes.
    if (!kglStreamWriteInt32(stream, x) || !kglStreamWriteInt32(stream, y) || !kglStreamWriteInt32(stream, width) ||
        !kglStreamWriteInt32(stream, height) || (restSize && !kglStreamWrite(stream, rest.get(), restSize)))
        return 0;
    if (!chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglDrawing_Obj_Stored::Read(kglStream* stream)
{
    if (!kglStreamReadInt32(stream, &x) || !kglStreamReadInt32(stream, &y) || !kglStreamReadInt32(stream, &width) ||
        !kglStreamReadInt32(stream, &height))
        return 0;
    // Any payload from an earlier read is dropped first.
    rest.reset();
    // Whatever the stream has left after the four int32 fields is kept as the payload. Example: a
    // payload of 40 bytes keeps 24.
    restSize = kglStreamBytesLeft(stream);
    if (restSize == 0)
        return 1;
    rest.reset(new (std::nothrow) uint8_t[restSize]);
    if (!rest || !kglStreamRead(stream, rest.get(), restSize)) {
        // After a failure the payload is empty, so a later Write writes only the rectangle.
        rest.reset();
        restSize = 0;
        kglFFErrorReport();
        return 0;
    }
    return 1;
}
