// An owned block of bytes that renderers keep in a shader parameter (the ExternApp type).
#pragma once

#include <cstddef>
#include <cstdint>

struct kglStream;

class kglBinaryData
{
public:
    kglBinaryData() = default;
    kglBinaryData(const kglBinaryData&) = delete;
    kglBinaryData& operator=(const kglBinaryData& other);  // copies the bytes
    virtual ~kglBinaryData();

    virtual uint32_t GetSize() const { return size; }
    virtual const uint8_t* GetData() const { return data; }
    // A null pointer or size 0 empties the block; 0 when memory runs out (the old block stays).
    virtual int SetData(uint32_t n, const void* bytes);

    // Size as int32, then the bytes; 1 or 0.
    int Write(kglStream* stream) const;
    // A size that the enclosing chunk or file cannot hold fails without allocating; on any
    // failure the block is left empty.
    int Read(kglStream* stream);

    // The material files' text form, written from the third character on (the caller puts its
    // two-character prefix first): the size, a blank, two upper-case hex digits per byte. 0, with
    // nothing written, when the buffer of that many characters cannot hold it and its zero.
    int ToHexText(char* text, size_t bufferSize) const;
    // Reads that form back (either case of digits). A missing size, fewer digits than the size
    // asks for or a character that is no digit answers 0 with the block left empty; nothing is
    // allocated before the digits are counted.
    int FromHexText(const char* text);

private:
    uint32_t size = 0;
    uint8_t* data = nullptr;
};

// How many bytes the stream can still deliver: to the read limit, and never past the file end.
uint32_t kglStreamBytesLeft(const kglStream* stream);
