// Inside the kernel: the versioned stream that transmits parts, in a binary and a text form of
// the same records. A body is its shape in the engine's own form followed by the attributes of
// the body and its topology, addressed by sub-shape index; an assembly (version 3) is its
// instances, each naming an earlier record and its transform, followed by the attributes of the
// assembly and its instances. Version 1 (shapes only, binary) is read for ever: model files
// embed it.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kits/pk/pk.h"

class TopoDS_Shape;

namespace pk {

enum class StreamForm { binary, text };

// FNV-1a over the payload.
inline uint64_t Sum(const char* bytes, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(bytes[i])) * 1099511628211ull;
    return h;
}

// The records of a stream: numbers, byte strings and shapes in the binary or the text form.
class Writer {
public:
    explicit Writer(StreamForm form) : form_(form) {}

    void Int(int64_t v) {
        if (form_ == StreamForm::binary) {
            out_.append(reinterpret_cast<const char*>(&v), sizeof v);
            return;
        }
        out_ += std::to_string(v);
        out_ += ' ';
    }
    void Real(double v) {
        if (form_ == StreamForm::binary) {
            out_.append(reinterpret_cast<const char*>(&v), sizeof v);
            return;
        }
        char text[32];
        out_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
        out_ += ' ';
    }
    // A byte string: raw in binary, hex digits in text.
    void Bytes(const std::string& bytes) {
        Int(int64_t(bytes.size()));
        if (form_ == StreamForm::binary) {
            out_ += bytes;
            return;
        }
        static const char digits[] = "0123456789abcdef";
        for (unsigned char c : bytes) {
            out_ += digits[c >> 4];
            out_ += digits[c & 15];
        }
        out_ += '\n';
    }
    // A shape in the engine's form for this stream form (the text form has no NUL).
    void Shape(const std::string& shape) {
        Int(int64_t(shape.size()));
        out_ += shape;
        if (form_ == StreamForm::text) out_ += '\n';
    }
    std::string& Out() { return out_; }
    StreamForm Form() const { return form_; }

private:
    StreamForm form_;
    std::string out_;
};

// Reads what Writer wrote; every read fails rather than run past the end.
class Reader {
public:
    Reader(const std::string& in, size_t at, StreamForm form) : in_(in), at_(at), form_(form) {}

    bool Int(int64_t& v) { return form_ == StreamForm::binary ? Raw(v) : Token(v); }
    bool Real(double& v) { return form_ == StreamForm::binary ? Raw(v) : Token(v); }
    bool Unsigned(uint64_t& v) { return form_ == StreamForm::binary ? Raw(v) : Token(v); }
    // A count whose items take at least minBytes each in what remains: a hostile count fails
    // here, before anything is sized by it.
    bool Count(int64_t& n, size_t minBytes) {
        return Int(n) && n >= 0 && uint64_t(n) <= (in_.size() - at_) / minBytes;
    }
    bool Bytes(std::string& bytes) {
        int64_t n = 0;
        if (form_ == StreamForm::binary) return Count(n, 1) && Take(size_t(n), bytes);
        if (!Count(n, 2) || !Take(size_t(n) * 2, bytes)) return false;
        for (size_t i = 0; i < size_t(n); ++i) {
            const int hi = Hex(bytes[2 * i]), lo = Hex(bytes[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes[i] = char(hi << 4 | lo);
        }
        bytes.resize(size_t(n));
        return true;
    }
    bool Shape(std::string& shape) {
        int64_t n = 0;
        return Count(n, 1) && Take(size_t(n), shape);
    }
    size_t At() const { return at_; }
    bool AtEnd() {
        SkipSpace();
        return at_ == in_.size();
    }

private:
    template <class T>
    bool Raw(T& v) {
        if (in_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, in_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    template <class T>
    bool Token(T& v) {
        SkipSpace();
        const char* end = in_.data() + in_.size();
        auto [ptr, ec] = std::from_chars(in_.data() + at_, end, v);
        if (ec != std::errc() || (ptr != end && *ptr != ' ' && *ptr != '\n')) return false;
        at_ = size_t(ptr - in_.data()) + (ptr != end);
        return true;
    }
    void SkipSpace() {
        if (form_ == StreamForm::text)
            while (at_ < in_.size() && (in_[at_] == ' ' || in_[at_] == '\n')) ++at_;
    }
    bool Take(size_t n, std::string& out) {
        SkipSpace();
        if (in_.size() - at_ < n) return false;
        out.assign(in_, at_, n);
        at_ += n;
        return true;
    }
    static int Hex(char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    }

    const std::string& in_;
    size_t at_;
    StreamForm form_;
};


// The sum a stream's header holds matches its payload. Fuzzing builds take any sum, so that
// changed payloads reach the readers behind it.
inline bool SumHolds(const char* bytes, size_t n, uint64_t sum)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)bytes, (void)n, (void)sum;
    return true;
#else
    return Sum(bytes, n) == sum;
#endif
}

// A shape in the engine's own binary or text form; a null shape for bytes the engine refuses,
// that are cut, that take the engine more work than their size allows, or that make a shape
// nested or shared beyond what their size allows or with a record the kernel cannot work on
// (no surface on a face, a tolerance or point that is not finite).
bool WriteShape(const TopoDS_Shape& shape, StreamForm form, std::string& out);
TopoDS_Shape ReadShape(const std::string& bytes, StreamForm form);
// The shape of ReadShape when the engine's check of its topology also runs within the bound of
// its size and finds nothing wrong; a null shape otherwise.
TopoDS_Shape ReadCheckedShape(const std::string& bytes, StreamForm form);

// The stream of the parts: bodies alone as the second version, with assemblies (their
// instances, transforms and attributes, and every part they hold) as the third; false when the
// engine cannot write a shape, or for a part that is neither a body nor an assembly.
bool EncodeParts(int n, const PK_PART_t* parts, StreamForm form, std::string& stream);
// New parts from a stream, with their attributes: the parts no received assembly holds; false,
// with nothing made, for a stream this kernel did not write or a damaged one. Every count is
// checked against the bytes that remain before anything is allocated for it.
bool DecodeParts(const std::string& stream, std::vector<PK_PART_t>& parts);
// The received parts handed to a caller: *parts from PK_MEMORY_alloc, or the named call's error
// (PK_ERROR_bad_stream for a stream DecodeParts refuses).
PK_ERROR_code_t ReceiveParts(const char* call, const std::string& stream, int* n_parts, PK_PART_t** parts);

}  // namespace pk
