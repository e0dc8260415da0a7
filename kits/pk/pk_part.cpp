// Part transmission: bodies written as the engine's binary shapes inside the kernel's versioned
// stream, cut into memory blocks; received streams are checked (magic, version, length and sum)
// before the engine reads a byte of them, so a foreign or damaged stream makes nothing.
// Transforms scale received parts in place.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <BRepBuilderAPI_Transform.hxx>
#include <BinTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Trsf.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

namespace pk {
namespace {

// The first four bytes of every stream; Decode compares them before it reads anything else.
constexpr char kMagic[4] = {'O', 'P', 'K', 'S'};
constexpr uint32_t kVersion = 1;
// The header holds magic, version, part count, payload length and payload sum, in that order: 4 +
// 4 + 4 + 8 + 8 = 28 bytes before the first shape.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 8 + 8;
// Transmissions are cut into blocks of at most this size.
constexpr size_t kBlockSize = 1 << 16;

// FNV-1a over the payload.
uint64_t Sum(const char* bytes, size_t n) {
    // These are the standard 64-bit FNV offset basis and prime. Each byte is XORed in and the hash
    // is then multiplied, wrapping modulo 2^64.
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(bytes[i])) * 1099511628211ull;
    return h;
}

template <class T>
void Put(std::string& out, T value) {
    // Writes the value's raw bytes in host byte order. Take reads them back with memcpy in the
    // same layout.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool Take(const std::string& in, size_t& at, T& value) {
    // Requires at <= in.size(). Comparing against the bytes left avoids an overflowing at + size,
    // and a short read changes neither value nor at.
    if (in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

// The whole stream of the parts, header first.
bool Encode(int n, const PK_PART_t* parts, std::string& stream) {
    std::string payload;
    for (int i = 0; i < n; ++i) {
        std::ostringstream shape;
        // Shapes are written without triangulation or normals. A failed write leaves the string
        // stream failed, which the next line catches.
        BinTools::Write(Body(parts[i])->shape, shape, false, false, BinTools_FormatVersion_CURRENT);
        if (!shape) return false;
        const std::string bytes = shape.str();
        // Each shape is prefixed by its 8-byte length so Decode can slice the payload. Shapes of
        // 100 and 200 bytes give a 316-byte payload and a 344-byte stream.
        Put<uint64_t>(payload, bytes.size());
        payload += bytes;
    }
    stream.assign(kMagic, sizeof kMagic);
    Put<uint32_t>(stream, kVersion);
    Put<uint32_t>(stream, uint32_t(n));
    Put<uint64_t>(stream, payload.size());
    // The sum covers the payload only, not the header.
    Put<uint64_t>(stream, Sum(payload.data(), payload.size()));
    stream += payload;
    return true;
}

// The shapes of a checked stream; false for anything this kernel did not write.
bool Decode(const std::string& stream, std::vector<TopoDS_Shape>& shapes) {
    // Once at least kHeaderSize bytes are known to be present, the four Take calls below cannot
    // fail, so their results go unchecked.
    if (stream.size() < kHeaderSize || std::memcmp(stream.data(), kMagic, sizeof kMagic) != 0) return false;
    size_t at = sizeof kMagic;
    uint32_t version = 0, count = 0;
    uint64_t length = 0, sum = 0;
    Take(stream, at, version);
    Take(stream, at, count);
    Take(stream, at, length);
    Take(stream, at, sum);
    // length must equal exactly the bytes after the header, so a truncated stream or one with
    // trailing bytes fails. The short-circuit keeps Sum from running over a length that is not
    // there.
    if (version != kVersion || length != stream.size() - at || Sum(stream.data() + at, length) != sum)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t size = 0;
        // Each slice is bounded by the bytes left, so a bad size cannot make substr run past the
        // end.
        if (!Take(stream, at, size) || size > stream.size() - at) return false;
        // Each shape is read from its own copy of its slice, so the reader never sees the next
        // shape's bytes.
        std::istringstream in(stream.substr(at, size));
        at += size;
        TopoDS_Shape shape;
        BinTools::Read(shape, in);
        if (shape.IsNull()) return false;
        shapes.push_back(shape);
    }
    // Also fails when count is smaller than the number of shapes written, since that leaves bytes
    // unread.
    return at == stream.size();
}

// Frees the first block's bytes but not the block itself, which is the caller's. Every later block
// is freed with its bytes, and the first is then reset to empty.
void FreeChain(PK_MEMORY_block_t* block) {
    PK_MEMORY_free(const_cast<char*>(block->bytes));
    for (PK_MEMORY_block_t* next = block->next; next;) {
        PK_MEMORY_block_t* after = next->next;
        PK_MEMORY_free(const_cast<char*>(next->bytes));
        PK_MEMORY_free(next);
        next = after;
    }
    *block = {nullptr, 0, nullptr};
}

// The stream cut into the caller's first block and new ones chained after it.
bool Cut(const std::string& stream, PK_MEMORY_block_t* first) {
    *first = {nullptr, 0, nullptr};
    PK_MEMORY_block_t* block = first;
    // A 150000-byte stream becomes blocks of 65536, 65536 and 18928 bytes, the first of them held
    // in the caller's block.
    for (size_t at = 0; at < stream.size(); at += kBlockSize) {
        // Only the first pass (block is first and at is 0) fills the caller's block. Every later
        // pass chains a fresh zeroed block.
        if (block != first || at) {
            auto* next = static_cast<PK_MEMORY_block_t*>(Alloc(sizeof(PK_MEMORY_block_t)));
            // On failure the blocks already chained stay linked from first, and the caller frees
            // them with FreeChain.
            if (!next) return false;
            *next = {nullptr, 0, nullptr};
            block->next = next;
            block = next;
        }
        const size_t n = std::min(kBlockSize, stream.size() - at);
        char* bytes = CopyOut(stream.data() + at, n);
        if (!bytes) return false;
        block->bytes = bytes;
        block->n_bytes = int(n);
    }
    return true;
}

}  // namespace
}  // namespace pk

using namespace pk;

void PK_MEMORY_block_f(PK_MEMORY_block_t* block) {
    if (block) FreeChain(block);
}

PK_ERROR_code_t PK_PART_transmit_b(int n_parts, const PK_PART_t* parts, const PK_PART_transmit_o_t* options,
                                   PK_MEMORY_block_t* block) {
    const char* name = "PK_PART_transmit_b";
    PK_ENTRY(name);
    // Null options mean the binary format, and any other format is refused.
    if (!block || n_parts <= 0 || !parts || (options && options->transmit_format != PK_transmit_format_binary_c))
        return Fail(name, PK_ERROR_bad_value);
    *block = {nullptr, 0, nullptr};
    // A tag that is not a body fails with wrong_class if it names some entity, and not_a_tag
    // otherwise. block is already empty at this point, so nothing needs freeing.
    for (int i = 0; i < n_parts; ++i)
        if (!Body(parts[i])) return Fail(name, Find(parts[i]) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, parts[i]);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::string stream;
        if (!Encode(n_parts, parts, stream)) return Fail(name, PK_ERROR_geometry_failed);
        // A partly cut chain is freed here, leaving the caller's block empty.
        if (!Cut(stream, block)) {
            FreeChain(block);
            return Fail(name, PK_ERROR_memory_full);
        }
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_PART_receive_b(PK_MEMORY_block_t block, const PK_PART_receive_o_t* options, int* n_parts,
                                  PK_PART_t** parts) {
    const char* name = "PK_PART_receive_b";
    PK_ENTRY(name);
    if (!n_parts || !parts || (options && options->transmit_format != PK_transmit_format_binary_c))
        return Fail(name, PK_ERROR_bad_value);
    *n_parts = 0;
    *parts = nullptr;
    return Guard(name, PK_ERROR_bad_stream, [&]() -> PK_ERROR_code_t {
        std::string stream;
        // Starts from the caller's block, passed by value, and follows next until it is null.
        // Blocks with zero bytes are allowed.
        for (const PK_MEMORY_block_t* b = &block; b; b = b->next) {
            if (b->n_bytes < 0 || (b->n_bytes && !b->bytes)) return Fail(name, PK_ERROR_bad_value);
            stream.append(b->bytes, size_t(b->n_bytes));
        }
        std::vector<TopoDS_Shape> shapes;
        // A stream holding zero parts counts as bad, so success always yields at least one part.
        if (!Decode(stream, shapes) || shapes.empty()) return Fail(name, PK_ERROR_bad_stream);
        std::vector<PK_PART_t> made;
        for (const TopoDS_Shape& shape : shapes) made.push_back(RegisterBody(shape));
        *parts = CopyOut(made);
        // If the array cannot be allocated, the new bodies are deleted so a failure makes nothing.
        if (!*parts) {
            PK_ENTITY_delete(int(made.size()), made.data());
            return Fail(name, PK_ERROR_memory_full);
        }
        *n_parts = int(made.size());
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_TRANSF_create_equal_scale(double factor, PK_TRANSF_t* transf) {
    const char* name = "PK_TRANSF_create_equal_scale";
    PK_ENTRY(name);
    // Rejects non-finite factors and any whose magnitude is below 1e-12, while a negative factor
    // passes. For example, factor 2 maps (1, 0, 0) to (2, 0, 0).
    if (!transf || !std::isfinite(factor) || std::abs(factor) < 1e-12) return Fail(name, PK_ERROR_bad_value);
    auto data = std::make_unique<TransfData>();
    data->trsf.SetScale(gp_Pnt(0, 0, 0), factor);
    *transf = NewEntity(PK_CLASS_transf, std::move(data));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_transform(PK_BODY_t body, PK_TRANSF_t transf, double) {
    const char* name = "PK_BODY_transform";
    PK_ENTRY(name);
    BodyData* b = Body(body);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    // When the body is valid the bad tag is transf, otherwise it is body. It fails with
    // wrong_class if the tag names some entity, and not_a_tag if it names none.
    if (!b || !t) return Fail(name, Find(b ? transf : body) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // true asks for the geometry to be copied, so the shape still held in b is not altered by
        // the move itself.
        BRepBuilderAPI_Transform moved(b->shape, t->trsf, true);
        if (!moved.IsDone()) return Fail(name, PK_ERROR_geometry_failed, body);
        // Each tagged sub-shape follows its image, so the tags stay where they were.
        BodyData next;
        next.shape = moved.Shape();
        // The new maps are built on the moved shape. Their tags start at zero and are filled from
        // the old sub-shapes' tags.
        for (int k = 0; k < kKindCount; ++k) {
            TopExp::MapShapes(next.shape, kKinds[k].type, next.maps[k]);
            next.tags[k].assign(size_t(next.maps[k].Extent()), 0);
            for (int i = 1; i <= b->maps[k].Extent(); ++i) {
                const TopTools_ListOfShape& images = moved.Modified(b->maps[k](i));
                // A sub-shape that the transform did not modify is looked up as itself.
                const TopoDS_Shape image = images.IsEmpty() ? b->maps[k](i) : images.First();
                const int at = next.maps[k].FindIndex(image);
                const PK_ENTITY_t tag = b->tags[k][size_t(i) - 1];
                // at is zero when the image is absent from the new map. When two old sub-shapes
                // share an image, the first one claims it and the later tag is not moved.
                if (at && !next.tags[k][size_t(at) - 1]) {
                    next.tags[k][size_t(at) - 1] = tag;
                    // The tagged entity is pointed at its image, so later queries on that tag see
                    // the moved geometry.
                    static_cast<TopolData*>(Find(tag)->data.get())->shape = image;
                }
            }
        }
        // Shape, maps and tags are replaced together, only after every kind has been mapped.
        b->shape = next.shape;
        for (int k = 0; k < kKindCount; ++k) {
            b->maps[k] = next.maps[k];
            b->tags[k] = next.tags[k];
        }
        // Curves and surfaces get new tags from the moved geometry when next asked for.
        b->geometry.clear();
        // Announces the transform of this body on the bulletin board.
        Bulletin(PK_BB_event_transform_c, body, PK_CLASS_body);
        return PK_ERROR_no_errors;
    });
}
