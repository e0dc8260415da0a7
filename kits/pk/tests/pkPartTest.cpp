// Part transmission to memory blocks and part files and back, attributes with the parts,
// foreign, damaged and hostile streams (shape sections changed behind a header made to match),
// and scaling received parts in place.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kits/pk/pk_part.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "kits/pk/testing/pk_sheet_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

// Part files kept in memory by key: the file entries the kernel writes and reads through. A
// write while failWrites is set fails, and a closed write replaces the file only with the keep
// action, as the bridge's file layer does.
struct MemoryFiles {
    // Whole files by name; a written file lands here only when it is closed with an action other
    // than delete.
    static inline std::map<std::string, std::string> files;
    // writing gathers the bytes of the single open write under writingKey until Close. reading is
    // a copy of the file being read, and readAt is the next offset in it, so only one read and one
    // write can be open at a time.
    static inline std::string writing, writingKey, reading;
    static inline size_t readAt = 0;
    static inline bool failWrites = false;

    // Looks the name up by the given length, since the name need not end in NUL. A hit answers
    // stream 1 and restarts reading from its start; a miss answers stream -1 with a nonzero
    // status.
    static void OpenRead(const int*, const int*, const char* name, const int* length, const int*, int* stream,
                         int* status) {
        auto it = files.find(std::string(name, size_t(*length)));
        *stream = it == files.end() ? -1 : 1;
        *status = it == files.end() ? 2 : 0;
        if (it != files.end()) reading = it->second, readAt = 0;
    }
    // Starts an empty buffer for the name and answers stream 2; nothing reaches files until Close.
    static void OpenWrite(const int*, const int*, const char* name, const int* length, const char*, const int*,
                          int* stream, int* status) {
        writingKey.assign(name, size_t(*length));
        writing.clear();
        *stream = 2;
        *status = 0;
    }
    static void Read(const int*, const int*, const int* max, char* buffer, int* count, int* status) {
        *count = int(std::min(reading.size() - readAt, size_t(*max)));
        std::memcpy(buffer, reading.data() + readAt, size_t(*count));
        readAt += size_t(*count);
        *status = *count ? 0 : 4;
    }
    static void Write(const int*, const int*, const int* count, const char* bytes, int* status) {
        // Bytes are appended even when the write fails, so whether they replace the file is
        // decided only by the status and by the close action.
        writing.append(bytes, size_t(*count));
        *status = failWrites ? 12 : 0;
    }
    static void Close(const int*, const int* stream, const int* action, int* status) {
        // Only stream 2 is a write. A close with the delete action drops the buffer, so the older
        // file stays, as the failed-write test expects.
        if (*stream == 2 && *action != PK_FRU_close_delete) files[writingKey] = writing;
        *status = 0;
    }
};

// Folds in each byte by xor and multiply, giving the 64-bit sum the stream headers carry.
// OpenedStream and the first-version test compute it the same way, so the headers they build
// match.
uint64_t Fnv(const std::string& bytes) {
    uint64_t sum = 14695981039346656037ull;
    for (unsigned char c : bytes) sum = (sum ^ c) * 1099511628211ull;
    return sum;
}

// A one-body stream taken apart at its shape section, to be put together again around another
// shape section under a header whose length and sum match, as anybody can make one.
struct OpenedStream {
    bool text = false;
    // shape is the shape section alone; after is everything that follows it, kept byte for byte.
    std::string shape, after;

    // Text form: the header line ends at the first newline, and the payload starts "kind size "
    // before the shape section. Binary form: a 28-byte header (4 magic, 4 version, 4 count, 8
    // length, 8 sum, as With writes it) is followed by an 8-byte kind, then the 8-byte size at
    // offset 36, so the shape starts at offset 44.
    explicit OpenedStream(const std::string& stream) : text(stream.compare(0, 5, "OPKST") == 0) {
        if (text) {
            const size_t payload = stream.find('\n') + 1;
            const size_t sizeAt = stream.find(' ', payload) + 1, shapeAt = stream.find(' ', sizeAt) + 1;
            // For a payload starting "1 1200 ", the text between the two spaces gives a size of
            // 1200.
            const size_t size = std::stoul(stream.substr(sizeAt, shapeAt - sizeAt));
            shape = stream.substr(shapeAt, size);
            after = stream.substr(shapeAt + size);
            return;
        }
        uint64_t size = 0;
        std::memcpy(&size, stream.data() + 28 + 8, 8);
        shape = stream.substr(28 + 16, size);
        after = stream.substr(28 + 16 + size);
    }
    // Rebuilds a stream around section with the size, length and sum recomputed. The header's
    // checks therefore pass, and only the shape section differs from a well-formed stream.
    std::string With(const std::string& section) const {
        std::string payload;
        if (text) {
            payload = "1 " + std::to_string(section.size()) + " " + section + after;
            return "OPKST 2 1 " + std::to_string(payload.size()) + " " + std::to_string(Fnv(payload)) + "\n" + payload;
        }
        // Sizes and sums are written in host byte order, matching how the constructor reads them
        // back with memcpy.
        const int64_t kind = 1, size = int64_t(section.size());
        payload.append(reinterpret_cast<const char*>(&kind), 8);
        payload.append(reinterpret_cast<const char*>(&size), 8);
        payload += section + after;
        std::string head("OPKS");
        const uint32_t version = 2, count = 1;
        const uint64_t length = payload.size(), sum = Fnv(payload);
        head.append(reinterpret_cast<const char*>(&version), 4);
        head.append(reinterpret_cast<const char*>(&count), 4);
        head.append(reinterpret_cast<const char*>(&length), 8);
        head.append(reinterpret_cast<const char*>(&sum), 8);
        return head + payload;
    }
};

// The shape sections of compounds nested depth deep around one vertex, in the engine's text
// and binary forms.
std::string NestedText(int depth) {
    // Declares depth + 1 shapes: one vertex, then depth compounds, each naming one earlier record.
    // For depth 2 the count is 3, the two compounds name shapes 3 and 2, and the closing line
    // names shape 1.
    std::string s = "\nCASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 0\nPolygon3D 0\n"
                    "PolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\n\nTShapes " +
                    std::to_string(depth + 1) + "\nVe\n1e-07\n0 0 0\n0 0\n\n0101101\n*\n";
    for (int i = 2; i <= depth + 1; ++i) s += "Co\n\n1100000\n+" + std::to_string(depth + 1 - i + 2) + " 0 *\n";
    return s + "\n+1 0 \n";
}
std::string NestedBinary(int depth) {
    // Appends the raw bytes of any value in host order.
    auto put = [](std::string& s, auto v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
    std::string s = "\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 0\nPolygon3D 0\n"
                    "PolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\nTShapes " +
                    std::to_string(depth + 1) + "\n";
    s += char(7);  // a vertex: tolerance, point, no point records, flags, no sub-shapes
    for (double v : {1e-7, 0.0, 0.0, 0.0}) put(s, v);
    s += std::string(1, '\0') + std::string(7, '\1') + "*";
    // The same chain as NestedText, with each compound's reference written as two 32-bit integers.
    for (int i = 2; i <= depth + 1; ++i) {
        s += std::string(1, '\0') + std::string(7, '\1') + std::string(1, '\0');
        put(s, int32_t(depth + 1 - i + 2));
        put(s, int32_t(0));
        s += "*";
    }
    // The closing reference to shape 1, in the same two-integer form.
    s += '\0';
    put(s, int32_t(1));
    put(s, int32_t(0));
    return s;
}

class PkPart : public pk_testing::PkTestSession {
protected:
    // Routes the kernel's part-file entries to MemoryFiles, so part files in these tests stay in
    // memory.
    void AddEntries(PK_SESSION_frustrum_t& f) override {
        f.open_read = MemoryFiles::OpenRead;
        f.open_write = MemoryFiles::OpenWrite;
        f.read = MemoryFiles::Read;
        f.write = MemoryFiles::Write;
        f.close = MemoryFiles::Close;
    }
    void SetUp() override {
        // Files and the write failure are reset before the session starts, so no test sees another
        // test's files.
        MemoryFiles::files.clear();
        MemoryFiles::failWrites = false;
        PkTestSession::SetUp();
    }
    static double Volume(int body) {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &v), 0);
        return v;
    }
    static int Faces(int body) {
        int n = 0;
        // A null list pointer asks only for the count.
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, nullptr), 0);
        return n;
    }
    static std::string Bytes(const PK_MEMORY_block_t& first) {
        std::string out;
        // Follows the next links, so a transmit spread over several blocks comes back as one
        // string.
        for (const PK_MEMORY_block_t* b = &first; b; b = b->next) out.append(b->bytes, size_t(b->n_bytes));
        return out;
    }
    // Receives the bytes as one block; the parts, or none when the receive fails.
    static std::vector<int> Receive(const std::string& bytes) {
        // The block points into bytes, so bytes must outlive the receive. The chain ends after
        // this single block.
        PK_MEMORY_block_t block{bytes.data(), int(bytes.size()), nullptr};
        PK_PART_receive_o_t options{6, PK_transmit_format_binary_c, PK_LOGICAL_false, PK_receive_native_c,
                                    {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        // Any error answers an empty list. On success the kernel's part array is copied out and
        // then freed.
        if (PK_PART_receive_b(block, &options, &n, &parts) != PK_ERROR_no_errors) return {};
        std::vector<int> out(parts, parts + n);
        PK_MEMORY_free(parts);
        return out;
    }
    // Receives a stream in either form, text through a part file; the parts made, deleted again.
    static size_t ReceiveAny(const std::string& stream) {
        std::vector<int> parts;
        // Binary streams go through Receive. Text streams are first written under one fixed file
        // name, replacing any earlier stream there.
        if (stream.compare(0, 5, "OPKST") != 0) {
            parts = Receive(stream);
        } else {
            MemoryFiles::files["/h/part"] = stream;
            PK_PART_receive_o_t in{6, PK_transmit_format_text_c, PK_LOGICAL_false, PK_receive_native_c, {},
                                   PK_receive_check_c};
            int n = 0;
            int* made = nullptr;
            if (PK_PART_receive("/h/part", &in, &n, &made) == PK_ERROR_no_errors) parts.assign(made, made + n);
            PK_MEMORY_free(made);
        }
        // Every received part is walked and then deleted, so repeated calls don't pile up bodies;
        // only the count is answered.
        for (int part : parts) Faces(part);  // every received body can be walked
        if (!parts.empty()) PK_ENTITY_delete(int(parts.size()), parts.data());
        return parts.size();
    }
    // The one body in a stream of the format.
    static std::string TransmitAs(int body, PK_TOKEN_t format) {
        if (format == PK_transmit_format_binary_c) return Transmit({body});
        // Non-binary formats go through one fixed file name, so each call overwrites the last
        // one's file. The returned string is a copy, so earlier answers stay intact.
        PK_PART_transmit_o_t out{3, format, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        EXPECT_EQ(PK_PART_transmit(1, &body, "/h/out", &out), 0);
        return MemoryFiles::files["/h/out"];
    }
    static std::string Transmit(std::vector<int> parts) {
        PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        PK_MEMORY_block_t block;
        EXPECT_EQ(PK_PART_transmit_b(int(parts.size()), parts.data(), &options, &block), 0);
        std::string bytes = Bytes(block);
        // Freeing the chain clears bytes to null, which the next check relies on.
        PK_MEMORY_block_f(&block);
        EXPECT_EQ(block.bytes, nullptr);
        return bytes;
    }
};

// Two parts come back in the order sent, as their volumes 6 and 8 show, and the first has six
// faces.
TEST_F(PkPart, PartsComeBackWithTheirFacesAndVolumes) {
    const std::string bytes = Transmit({Block(1, 2, 3), Block(2, 2, 2)});
    std::vector<int> parts = Receive(bytes);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(Volume(parts[0]), 6, 1e-9);
    EXPECT_NEAR(Volume(parts[1]), 8, 1e-9);
    EXPECT_EQ(Faces(parts[0]), 6);
}

// Five streams: the magic changed, the version raised to 4, one bit flipped halfway through, the
// last byte cut off, and nothing at all. Each one makes no parts and leaves a last error behind.
TEST_F(PkPart, ForeignAndDamagedStreamsMakeNothing) {
    std::string bytes = Transmit({Block(1, 1, 1)});
    std::string foreign = bytes;
    foreign[0] = 'X';
    std::string newer = bytes;
    newer[4] = 4;  // a stream version this kernel does not know
    std::string flipped = bytes;
    // XOR with 0x20 flips one bit, so the content changes while the length stays the same.
    flipped[bytes.size() / 2] ^= 0x20;
    for (const std::string& bad : {foreign, newer, flipped, bytes.substr(0, bytes.size() - 1), std::string()}) {
        EXPECT_TRUE(Receive(bad).empty());
        PK_LOGICAL_t was = 0;
        PK_ERROR_sf_t error{};
        PK_ERROR_ask_last(&was, &error);
        EXPECT_TRUE(was);
    }
}

TEST_F(PkPart, LargeStreamsSpanBlocksThatReceiveAsOneChain) {
    std::vector<int> many;
    // Sixty bodies of growing length are more than one block holds, so the transmit answers a
    // chain.
    for (int i = 0; i < 60; i++) many.push_back(Block(1 + i, 1, 1));
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    PK_MEMORY_block_t block;
    ASSERT_EQ(PK_PART_transmit_b(int(many.size()), many.data(), &options, &block), 0);
    ASSERT_NE(block.next, nullptr);
    int n = 0;
    int* parts = nullptr;
    // The receive takes the head block and follows its links; null options are accepted.
    ASSERT_EQ(PK_PART_receive_b(block, nullptr, &n, &parts), 0);
    EXPECT_EQ(n, 60);
    PK_MEMORY_free(parts);
    PK_MEMORY_block_f(&block);
}

// Scaling by 0.5 shrinks the volume by 0.5^3: 6 * 0.125 = 0.75. The face tags stay the same and in
// the same order, and a NaN scale is refused.
TEST_F(PkPart, EqualScaleKeepsTheFaceTags) {
    int body = Block(1, 2, 3);
    int n = 0;
    int* before = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &before), 0);
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_equal_scale(0.5, &transf), 0);
    ASSERT_EQ(PK_BODY_transform(body, transf, 1e-6), 0);
    EXPECT_NEAR(Volume(body), 6 * 0.125, 1e-9);
    int* after = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &after), 0);
    EXPECT_EQ(std::vector<int>(before, before + n), std::vector<int>(after, after + n));
    PK_MEMORY_free(before);
    PK_MEMORY_free(after);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
    EXPECT_NE(PK_TRANSF_create_equal_scale(NAN, &transf), 0);
}

// A named body whose first face carries a description index, for the attribute round trips.
struct Labelled {
    int name = 0, index = 0;

    // Defines both definitions on construction. Because a repeated name is refused, a second
    // Labelled in the same session would fail its creates.
    Labelled() {
        const PK_CLASS_t bodies[] = {PK_CLASS_body}, faces[] = {PK_CLASS_face};
        const int text[] = {PK_ATTRIB_field_string_c}, ints[] = {PK_ATTRIB_field_integer_c};
        PK_ATTDEF_sf_t n{"Label", PK_ATTRIB_class_01, 1, bodies, 1, text};
        PK_ATTDEF_sf_t i{"Index", PK_ATTRIB_class_01, 1, faces, 1, ints};
        EXPECT_EQ(PK_ATTDEF_create(&n, &name), 0);
        EXPECT_EQ(PK_ATTDEF_create(&i, &index), 0);
    }
    // faceIndex must be below the body's face count. Each body can be labelled only once, since a
    // second empty create of the same definition is refused.
    void Put(int body, const char* label, int faceIndex, int value) const {
        int attrib = 0, n = 0;
        int* faces = nullptr;
        EXPECT_EQ(PK_ATTRIB_create_empty(body, name, &attrib), 0);
        EXPECT_EQ(PK_ATTRIB_set_string(attrib, 0, label), 0);
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
        EXPECT_EQ(PK_ATTRIB_create_empty(faces[faceIndex], index, &attrib), 0);
        EXPECT_EQ(PK_ATTRIB_set_ints(attrib, 0, 1, &value), 0);
        PK_MEMORY_free(faces);
    }
    // The label of the body and the index on each of its faces (-1 where none).
    std::pair<std::string, std::vector<int>> Get(int body) const {
        std::pair<std::string, std::vector<int>> out;
        PK_LOGICAL_t found = 0;
        int attrib = 0, n = 0;
        int* faces = nullptr;
        PK_ENTITY_ask_first_attrib(body, name, &found, &attrib);
        char* text = nullptr;
        // A missing label and an unset one both leave the label empty.
        if (found && PK_ATTRIB_ask_string(attrib, 0, &text) == 0 && text) out.first = text;
        PK_MEMORY_free(text);
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
        for (int f = 0; f < n; ++f) {
            PK_ENTITY_ask_first_attrib(faces[f], index, &found, &attrib);
            int count = 0;
            int* values = nullptr;
            // One entry per face in face order: the first integer, or -1 when there is none.
            out.second.push_back(found && PK_ATTRIB_ask_ints(attrib, 0, &count, &values) == 0 && count ? values[0] : -1);
            PK_MEMORY_free(values);
        }
        PK_MEMORY_free(faces);
        return out;
    }
};

// Labels and indices come back on the received copies in face order, including the newline in the
// second label.
TEST_F(PkPart, AttributesOfBodiesAndFacesTravelWithTheParts) {
    Labelled labels;
    const int a = Block(1, 2, 3), b = Block(2, 2, 2);
    labels.Put(a, "first", 2, 7);
    labels.Put(b, "second\nline", 5, -3);
    std::vector<int> parts = Receive(Transmit({a, b}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(labels.Get(parts[0]), labels.Get(a));
    EXPECT_EQ(labels.Get(parts[1]), labels.Get(b));
    EXPECT_EQ(labels.Get(parts[1]).first, "second\nline");
}

TEST_F(PkPart, StreamsOfTheFirstVersionStillReceive) {
    // A first-version stream holds each shape as its size and bytes, nothing more: the shape
    // record of an attribute-less second-version stream, under the old header.
    const std::string v2 = Transmit({Block(1, 2, 3)});
    uint64_t size = 0;
    std::memcpy(&size, v2.data() + 28 + 8, 8);
    // Skips the 8-byte kind at offset 28 and keeps the size field plus the shape bytes, 8 + size
    // in all. Anything after the shape is dropped.
    const std::string payload = v2.substr(28 + 8, 8 + size);
    uint64_t sum = 14695981039346656037ull;
    // The same sum as Fnv, so the first-version header's checks pass.
    for (unsigned char c : payload) sum = (sum ^ c) * 1099511628211ull;
    std::string v1("OPKS");
    const uint32_t version = 1, count = 1;
    const uint64_t length = payload.size();
    v1.append(reinterpret_cast<const char*>(&version), 4);
    v1.append(reinterpret_cast<const char*>(&count), 4);
    v1.append(reinterpret_cast<const char*>(&length), 8);
    v1.append(reinterpret_cast<const char*>(&sum), 8);
    std::vector<int> parts = Receive(v1 + payload);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(Volume(parts[0]), 6, 1e-9);
}

TEST_F(PkPart, HostileCountsFailBeforeAnythingIsSized) {
    std::string bytes = Transmit({Block(1, 1, 1)});
    // The shape's size, then the part count, claim far more than the stream holds.
    for (size_t at : {size_t(28 + 8), size_t(8)}) {
        std::string hostile = bytes;
        const uint64_t huge = uint64_t(1) << 62;
        // At offset 36 all 8 bytes of the shape size are overwritten. At offset 8 only 4 bytes
        // are, since the part count field is 32 bits wide.
        std::memcpy(&hostile[at], &huge, at == 8 ? 4 : 8);
        EXPECT_TRUE(Receive(hostile).empty());
    }
}

// Shape sections changed behind a header made to match: cut, with a count far beyond what
// they hold, nested beyond any body, or with bytes changed at random. Each is received or
// refused whole; none crashes, hangs or takes memory beyond its size.
TEST_F(PkPart, HostileShapeSectionsBehindMatchingHeadersAreReadOrRefusedWhole) {
    const int bodies[] = {Block(1, 2, 3), pk_testing::BicubicSheet(0.3)};
    for (PK_TOKEN_t format : {PK_transmit_format_text_c, PK_transmit_format_binary_c}) {
        SCOPED_TRACE(format);
        const bool text = format == PK_transmit_format_text_c;
        for (int body : bodies) {
            const OpenedStream opened(TransmitAs(body, format));
            // Receiving the unchanged section through the rebuilt stream shows that With makes a
            // valid stream, so each refusal below comes from the section alone.
            ASSERT_EQ(ReceiveAny(opened.With(opened.shape)), 1u);  // the section as written

            const struct {
                const char* name;
                std::string section;
            } refused[] = {
                {"cut at a third", opened.shape.substr(0, opened.shape.size() / 3)},
                {"cut at nine tenths", opened.shape.substr(0, opened.shape.size() * 9 / 10)},
                {"huge count", [&] {
                     std::string s = opened.shape;
                     const size_t at = s.find("Curve2ds ") + 9;
                     // Replaces the count after "Curve2ds " with the largest 32-bit int. The
                     // header lines are text in both forms, so the same find works for the binary
                     // section too.
                     return s.replace(at, s.find_first_of(" \n", at) - at, "2147483647");
                 }()},
                {"nested 100000 deep", text ? NestedText(100000) : NestedBinary(100000)},
            };
            for (const auto& r : refused) {
                SCOPED_TRACE(r.name);
                EXPECT_EQ(ReceiveAny(opened.With(r.section)), 0u);
            }

            // The seed depends only on the format and the body, so every run makes the same
            // changes.
            std::mt19937 random(unsigned(format + body));
            for (int trial = 0; trial < 150; ++trial) {
                std::string section = opened.shape;
                // Each trial makes one to four changes, taken from trial modulo 4.
                for (int changes = 1 + trial % 4; changes > 0; --changes) {
                    const size_t at = std::uniform_int_distribution<size_t>(0, section.size() - 1)(random);
                    // On odd text trials the new character comes from a small set of number-like
                    // characters, so the section still reads as numbers and the parser goes
                    // further before failing.
                    if (text && trial % 2)
                        section[at] = "0123456789-. \n*e"[random() % 16];
                    else
                        section[at] = char(random());
                }
                // The count is not checked here: any answer is allowed, and only a crash, a hang
                // or a failing expectation inside ReceiveAny would show up.
                ReceiveAny(opened.With(section));
            }
        }
    }
    // Nesting an engine walk can afford is read.
    const OpenedStream opened(TransmitAs(bodies[0], PK_transmit_format_text_c));
    EXPECT_EQ(ReceiveAny(opened.With(NestedText(20))), 1u);
    // Twenty levels are read in both forms. The binary case wraps the nested section in a stream
    // taken apart from a binary transmit.
    EXPECT_EQ(ReceiveAny(OpenedStream(Transmit({bodies[0]})).With(NestedBinary(20))), 1u);
}

// The engine's check intersects every pair of edges of a wire: a wire of thousands of edges
// would take it beyond work proportional to the shape, and the receive refuses it whole.
TEST_F(PkPart, WiresTooLongToCheckWithinTheirBoundAreRefused) {
    EXPECT_NE(pk_testing::PolygonSheet(400), 0);
    int partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    const size_t bodies = List(PK_PARTITION_ask_bodies, partition).size();
    // The refused call answers 0, and the partition's body count is unchanged, so no partial body
    // is left behind.
    EXPECT_EQ(pk_testing::PolygonSheet(4000), 0);
    EXPECT_EQ(List(PK_PARTITION_ask_bodies, partition).size(), bodies);
}

// The check's answer for a shape section is kept: the same bytes again are answered as the first
// time, the accepted ones as whole bodies and the refused ones refused again.
TEST_F(PkPart, ShapeSectionsReceivedAgainAreAnsweredAsTheFirstTime) {
    // Three rounds, so later answers for the same bytes come after the first: 400 is accepted with
    // one face each time, and 4000 is refused each time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int accepted = pk_testing::PolygonSheet(400);
        ASSERT_NE(accepted, 0);
        EXPECT_EQ(Faces(accepted), 1);
        EXPECT_EQ(pk_testing::PolygonSheet(4000), 0);
    }
}

TEST_F(PkPart, PartFilesInBothFormsKeepShapesAndAttributes) {
    Labelled labels;
    const int body = Block(1, 2, 3);
    labels.Put(body, "box", 0, 42);
    for (PK_TOKEN_t format : {PK_transmit_format_text_c, PK_transmit_format_xt_binary_c, PK_transmit_format_binary_c}) {
        SCOPED_TRACE(format);
        PK_PART_transmit_o_t out{3, format, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        ASSERT_EQ(PK_PART_transmit(1, &body, "/m/part", &out), 0);
        // A reference into the map; it stays valid across the loop because the key is never
        // erased.
        const std::string& file = MemoryFiles::files["/m/part"];
        // Only the text form starts "OPKST" and has no NUL bytes; both binary forms contain some.
        EXPECT_EQ(file.compare(0, 5, "OPKST") == 0, format == PK_transmit_format_text_c);
        EXPECT_EQ(file.find('\0') == std::string::npos, format == PK_transmit_format_text_c);
        PK_PART_receive_o_t in{6, format, PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_PART_receive("/m/part", &in, &n, &parts), 0);
        ASSERT_EQ(n, 1);
        EXPECT_NEAR(Volume(parts[0]), 6, 1e-9);
        EXPECT_EQ(labels.Get(parts[0]), labels.Get(body));
        PK_MEMORY_free(parts);
    }
}

// An assembly holding a moved assembly of two bodies, with a tag on every level, goes to part
// files of both forms and comes back whole: the received part is the outer assembly, with its
// instances, their parts, transforms and tags; parts without assemblies keep the second version.
TEST_F(PkPart, AssembliesGoToPartFilesWithTheirInstancesTransformsAndAttributes) {
    const PK_CLASS_t owners[] = {PK_CLASS_assembly, PK_CLASS_instance, PK_CLASS_body};
    const int fields[] = {PK_ATTRIB_field_string_c};
    PK_ATTDEF_sf_t sf{"Tag", PK_ATTRIB_class_01, 3, owners, 1, fields};
    int tag = 0;
    ASSERT_EQ(PK_ATTDEF_create(&sf, &tag), 0);
    auto put = [&](int entity, const char* text) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(entity, tag, &attrib), 0);
        ASSERT_EQ(PK_ATTRIB_set_string(attrib, 0, text), 0);
    };
    auto get = [&](int entity) {
        PK_LOGICAL_t found = 0;
        int attrib = 0;
        char* text = nullptr;
        PK_ENTITY_ask_first_attrib(entity, tag, &found, &attrib);
        std::string out = found && PK_ATTRIB_ask_string(attrib, 0, &text) == 0 && text ? text : "";
        PK_MEMORY_free(text);
        return out;
    };
    auto instances = [](int assembly) {
        int n = 0;
        int* list = nullptr;
        EXPECT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, &list), 0);
        std::vector<PK_INSTANCE_sf_t> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(PK_INSTANCE_ask(list[i], &out[size_t(i)]), 0);
        // The ask fills assembly with the owning assembly. Overwriting it with the instance tag
        // lets the checks read the instance's own tag through that field.
        for (int i = 0; i < n; ++i) out[size_t(i)].assembly = list[i];  // the instance itself
        PK_MEMORY_free(list);
        return out;
    };

    const int small = Block(1, 1, 1), large = Block(1, 2, 3);
    int inner = 0, outer = 0, first = 0, second = 0, held = 0, turn = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&inner), 0);
    ASSERT_EQ(PK_INSTANCE_create(inner, small, &first), 0);
    ASSERT_EQ(PK_INSTANCE_create(inner, large, &second), 0);
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&outer), 0);
    ASSERT_EQ(PK_INSTANCE_create(outer, inner, &held), 0);
    const PK_VECTOR_t origin{{0, 0, 0}}, z{{0, 0, 1}};
    ASSERT_EQ(PK_TRANSF_create_rotation(&origin, &z, M_PI / 2, &turn), 0);
    ASSERT_EQ(PK_ASSEMBLY_transform(outer, turn), 0);
    for (auto [entity, text] : std::initializer_list<std::pair<int, const char*>>{
             {outer, "outer"}, {held, "held"}, {inner, "inner"}, {first, "first"}, {second, "second"}, {small, "small"}})
        put(entity, text);

    for (PK_TOKEN_t format : {PK_transmit_format_text_c, PK_transmit_format_xt_binary_c}) {
        SCOPED_TRACE(format);
        PK_PART_transmit_o_t out{3, format, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        ASSERT_EQ(PK_PART_transmit(1, &outer, "/m/assembly", &out), 0);
        PK_PART_receive_o_t in{6, format, PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_PART_receive("/m/assembly", &in, &n, &parts), 0);
        ASSERT_EQ(n, 1);
        const int assembly = parts[0];
        PK_MEMORY_free(parts);
        PK_CLASS_t cls = 0;
        ASSERT_EQ(PK_ENTITY_ask_class(assembly, &cls), 0);
        ASSERT_EQ(cls, PK_CLASS_assembly);
        EXPECT_EQ(get(assembly), "outer");

        const auto top = instances(assembly);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(get(top[0].assembly), "held");
        EXPECT_EQ(get(top[0].part), "inner");
        PK_VECTOR_t moved{};
        const PK_VECTOR_t x{{1, 0, 0}};
        // A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
        ASSERT_EQ(PK_TRANSF_apply(top[0].transf, &x, &moved), 0);
        EXPECT_NEAR(moved.coord[0], 0, 1e-12);
        EXPECT_NEAR(moved.coord[1], 1, 1e-12);

        const auto bodies = instances(top[0].part);
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(get(bodies[0].assembly), "first");
        EXPECT_EQ(get(bodies[1].assembly), "second");
        EXPECT_EQ(get(bodies[0].part), "small");
        // An instance made without a transform answers a transform of 0.
        EXPECT_EQ(bodies[0].transf, 0);
        EXPECT_NEAR(Volume(bodies[0].part), 1, 1e-9);
        EXPECT_NEAR(Volume(bodies[1].part), 6, 1e-9);
    }
    // A plain body with no assembly is still written as the second version.
    const PK_PART_transmit_o_t text{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    ASSERT_EQ(PK_PART_transmit(1, &small, "/m/body", &text), 0);
    EXPECT_EQ(MemoryFiles::files["/m/body"].compare(0, 8, "OPKST 2 "), 0);
}

TEST_F(PkPart, AFailedWriteKeepsTheOlderFileAndMissingFilesMakeNothing) {
    const int body = Block(1, 1, 1);
    PK_PART_transmit_o_t out{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    ASSERT_EQ(PK_PART_transmit(1, &body, "old", &out), 0);
    const std::string before = MemoryFiles::files["old"];
    MemoryFiles::failWrites = true;
    // With failWrites set, every Write answers a failing status, so the transmit fails and the
    // file keeps its earlier contents.
    EXPECT_NE(PK_PART_transmit(1, &body, "old", &out), 0);
    EXPECT_EQ(MemoryFiles::files["old"], before);

    PK_PART_receive_o_t in{6, PK_transmit_format_text_c, PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
    int n = 7;
    int* parts = nullptr;
    EXPECT_EQ(PK_PART_receive("missing", &in, &n, &parts), PK_ERROR_file_not_found);
    // n is set to 0 on the missing file, though it started at 7.
    EXPECT_EQ(n, 0);
    MemoryFiles::files["foreign"] = "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n";
    // A file that holds no stream answers bad_stream and leaves parts null.
    EXPECT_EQ(PK_PART_receive("foreign", &in, &n, &parts), PK_ERROR_bad_stream);
    EXPECT_EQ(parts, nullptr);
}

// A quarter turn about z with a scale of 2 and a shift is taken; a shear or a projective row
// is refused.
TEST_F(PkPart, GeneralTransformsTakeOnlyRigidMotionsWithAnEqualScale) {
    int body = Block(1, 2, 3);
    // A 4x4 matrix whose upper 3x3 turns x towards y and scales by 2, with 5 in the last column of
    // the first row. The volume grows by 2^3: 6 * 8 = 48.
    const PK_TRANSF_sf_t turn{{{0, -2, 0, 5}, {2, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create(&turn, &transf), 0);
    ASSERT_EQ(PK_BODY_transform(body, transf, 1e-6), 0);
    EXPECT_NEAR(Volume(body), 6 * 8, 1e-9);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
    // A shear in the first row, a nonzero third entry in the bottom row, and a NaN entry. Each is
    // refused with the answer left at 0.
    const PK_TRANSF_sf_t refused[] = {
        {{{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}},
        {{{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const PK_TRANSF_sf_t& sf : refused) {
        EXPECT_EQ(PK_TRANSF_create(&sf, &transf), PK_ERROR_bad_value);
        EXPECT_EQ(transf, 0);
    }
}

}  // namespace
