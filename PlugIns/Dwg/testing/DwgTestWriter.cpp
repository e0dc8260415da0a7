// The test DWG writer (see DwgTestWriter.h).
#include "PlugIns/Dwg/testing/DwgTestWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

void DwgBitWriter::Bit(int b)
{
    // Bits fill each byte from its high end. A new zero byte is appended whenever the count
    // reaches a multiple of eight, and bit k sets mask 0x80 >> (k % 8), so the fourth bit of a
    // byte sets 0x10.
    if (bits % 8 == 0)
        data += '\0';
    if (b)
        data.back() = char(uint8_t(data.back()) | (0x80 >> (bits % 8)));
    bits++;
}

void DwgBitWriter::Bits(uint64_t value, int count)
{
    // Writes the low count bits of value, highest first: Bits(0b10, 2) writes 1 then 0.
    for (int i = count - 1; i >= 0; i--)
        Bit(int((value >> i) & 1));
}

void DwgBitWriter::RS(uint16_t v)
{
    RC(uint8_t(v));
    RC(uint8_t(v >> 8));
}

void DwgBitWriter::RL(uint32_t v)
{
    // Low short first, so RL(0x11223344) writes the bytes 44 33 22 11.
    RS(uint16_t(v));
    RS(uint16_t(v >> 16));
}

void DwgBitWriter::RD(double v)
{
    // Copies the double's bit pattern and writes it as eight bytes, low byte first.
    uint64_t raw;
    std::memcpy(&raw, &v, 8);
    for (int i = 0; i < 8; i++)
        RC(uint8_t(raw >> (8 * i)));
}

void DwgBitWriter::BS(int v)
{
    // A two-bit code picks the form: 10 means 0, 11 means 256, 01 adds one byte for 1 to 255, and
    // 00 adds a raw short for the rest, negatives included. BS(3) takes 10 bits; BS(300) takes 18.
    if (v == 0) {
        Bits(0b10, 2);
    } else if (v == 256) {
        Bits(0b11, 2);
    } else if (v > 0 && v < 256) {
        Bits(0b01, 2);
        RC(uint8_t(v));
    } else {
        Bits(0b00, 2);
        RS(uint16_t(v));
    }
}

void DwgBitWriter::BL(int64_t v)
{
    // Like BS, but with no 256 code and a raw long after 00. BL(0x7FFFFFFF) takes 34 bits, and a
    // negative value is written as its 32-bit pattern.
    if (v == 0) {
        Bits(0b10, 2);
    } else if (v > 0 && v < 256) {
        Bits(0b01, 2);
        RC(uint8_t(v));
    } else {
        Bits(0b00, 2);
        RL(uint32_t(v));
    }
}

void DwgBitWriter::BD(double v)
{
    // 01 stands for 1.0 and 10 for +0.0, with no payload. -0.0 fails the sign test and NaN fails
    // every comparison, so both go raw after 00, taking 66 bits.
    if (v == 1.0) {
        Bits(0b01, 2);
    } else if (v == 0.0 && !std::signbit(v)) {
        Bits(0b10, 2);
    } else {
        Bits(0b00, 2);
        RD(v);
    }
}

void DwgBitWriter::DD(double v, double defaultValue)
{
    // Compares bit patterns, not values, and the shorter forms keep whatever bytes of the default
    // aren't sent. 00 means equal. 01 sends bytes 0 to 3 when bytes 4 to 7 match. 10 sends bytes 4
    // and 5, then 0 to 3, when bytes 6 and 7 match. 11 sends the whole raw double.
    uint8_t a[8], d[8];
    std::memcpy(a, &v, 8);
    std::memcpy(d, &defaultValue, 8);
    if (!std::memcmp(a, d, 8)) {
        Bits(0b00, 2);
    } else if (!std::memcmp(a + 4, d + 4, 4)) {
        Bits(0b01, 2);
        for (int i = 0; i < 4; i++)
            RC(a[i]);
    } else if (!std::memcmp(a + 6, d + 6, 2)) {
        Bits(0b10, 2);
        RC(a[4]);
        RC(a[5]);
        for (int i = 0; i < 4; i++)
            RC(a[i]);
    } else {
        Bits(0b11, 2);
        RD(v);
    }
}

void DwgBitWriter::BT(double v, int release)
{
    // From release 2000, a leading 1 bit stands for zero thickness with nothing after it. Earlier
    // releases always write the full BD.
    if (release >= 2000) {
        Bit(v == 0.0);
        if (v == 0.0)
            return;
    }
    BD(v);
}

void DwgBitWriter::BE(double x, double y, double z, int release)
{
    // From release 2000, a single set bit stands for the vector (0, 0, 1). Any other vector, and
    // every vector before 2000, is written as three BDs.
    if (release >= 2000) {
        const bool unitZ = x == 0.0 && y == 0.0 && z == 1.0;
        Bit(unitZ);
        if (unitZ)
            return;
    }
    BD(x);
    BD(y);
    BD(z);
}

void DwgBitWriter::MC(int64_t v, bool isSigned)
{
    // Unsigned: seven bits per byte, low group first, with 0x80 set on every byte but the last.
    // 300 becomes 0xAC 0x02.
    if (!isSigned) {
        uint64_t u = uint64_t(v);
        for (; u >= 0x80; u >>= 7)
            RC(uint8_t((u & 0x7F) | 0x80));
        RC(uint8_t(u));
        return;
    }
    // Signed: the magnitude is taken in unsigned arithmetic, so the lowest int64 negates without
    // overflow. The last byte keeps only six bits, with 0x40 as the sign: -5 is the single byte
    // 0x45, while 100 needs 0xE4 0x00.
    uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    for (; magnitude >= 0x40; magnitude >>= 7)
        RC(uint8_t((magnitude & 0x7F) | 0x80));
    RC(uint8_t(magnitude | (v < 0 ? 0x40 : 0)));
}

void DwgBitWriter::MS(uint32_t v)
{
    // Values below 0x8000 fit in one short. Larger ones send the low 15 bits with 0x8000 set, then
    // the bits from 15 up in a second short: 0x9000 becomes 0x9000 then 0x0001.
    if (v < 0x8000) {
        RS(uint16_t(v));
        return;
    }
    RS(uint16_t((v & 0x7FFF) | 0x8000));
    RS(uint16_t(v >> 15));
}

void DwgBitWriter::H(uint64_t value, int code)
{
    // counter is the fewest bytes that hold value: 0 for a null handle, at most 8. The code and
    // count nibbles come next, then the bytes high first, so H(0x1F, 5) writes 0101, 0001, 0x1F.
    int counter = 0;
    while (counter < 8 && (value >> (8 * counter)))
        counter++;
    Bits(uint64_t(code), 4);
    Bits(uint64_t(counter), 4);
    for (int i = counter - 1; i >= 0; i--)
        RC(uint8_t(value >> (8 * i)));
}

void DwgBitWriter::T(const std::string& text)
{
    // A bit-short length, then the raw bytes with no terminator.
    BS(int(text.size()));
    Bytes(text);
}

void DwgBitWriter::Bytes(const std::string& bytes)
{
    for (char c : bytes)
        RC(uint8_t(c));
}

void DwgBitWriter::Point(const DwgPoint& p)
{
    BD(p.x);
    BD(p.y);
    BD(p.z);
}

void DwgBitWriter::Append(const DwgBitWriter& other)
{
    // Copies bit by bit, so the other writer's bits land at this writer's current bit position,
    // without its trailing padding.
    for (uint64_t i = 0; i < other.bits; i++)
        Bit((uint8_t(other.data[i / 8]) >> (7 - i % 8)) & 1);
}

void DwgBitWriter::Pad()
{
    // Adds zero bits up to the next byte boundary, and nothing when already aligned.
    while (bits % 8)
        Bit(0);
}

void DwgBitWriter::PatchRL(uint64_t at, uint32_t v)
{
    // Overwrites the 32 bits from bit position at with v, in the layout RL would have given there:
    // byte i / 8 of v, each byte high bit first. Those bits must already exist, which the RL(0)
    // written at that spot ensures.
    for (int i = 0; i < 32; i++) {
        const uint64_t k = at + uint64_t(i);
        const int byteBit = 7 - i % 8;
        const int value = (v >> (8 * (i / 8) + byteBit)) & 1;
        uint8_t& byte = reinterpret_cast<uint8_t&>(data[k / 8]);
        const uint8_t mask = uint8_t(0x80 >> (k % 8));
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
}

namespace {

// The published sentinels around the sections and after the file header.
const char kHeaderStart[] = "\xCF\x7B\x1F\x23\xFD\xDE\x38\xA9\x5F\x7C\x68\xB8\x4E\x6D\x33\x5F";
const char kHeaderEnd[] = "\x30\x84\xE0\xDC\x02\x21\xC7\x56\xA0\x83\x97\x47\xB1\x92\xCC\xA0";
const char kClassesStart[] = "\x8D\xA1\xC4\xB8\xC4\xA9\xF8\xC5\xC0\xDC\xF4\x5F\xE7\xCF\xB6\x8A";
const char kClassesEnd[] = "\x72\x5E\x3B\x47\x3B\x56\x07\x3A\x3F\x23\x0B\xA0\x18\x30\x49\x75";
const char kFileHeaderEnd[] = "\x95\xA0\x4E\x28\x99\x82\x1A\xE5\x5E\x41\xE0\x5F\x9D\x3A\x4D\x00";

std::string Sentinel(const char* bytes)
{
    // Takes exactly 16 bytes, so no byte value inside a sentinel can end it early.
    return std::string(bytes, 16);
}

// The header variables as the published listing has them, one token per field ("8*BD" is eight
// of them), each run marked with the releases that have it. BS3 is a BS of value 3: the last
// one before the handle that only follows such a value.
const char* const kVariableListing[] = {
    "ALL: BD BD BD BD TV TV TV TV BL BL", "R13-14: BS", "ALL: H B B", "R13-14: B", "ALL: 7*B", "R13-14: B",
    "ALL: 4*B", "R13-14: B B", "ALL: B B", "R13-14: B", "ALL: B B B", "R13-14: B", "ALL: B B BS", "R13-14: BS",
    "ALL: 5*BS", "R13-14: BS", "ALL: BS", "R13-14: BS", "ALL: BS", "R13-14: BS",
    "ALL: 8*BS 8*BS BS BS BS 5*BD 8*BD 8*BD TV 7*BL BL BS 6*H", "R2000: BD", "ALL: 8*BD BD 4*RD 3*BD 7*BD H",
    "R2000: H BS H 4*BD 8*BD 6*BD", "ALL: 8*BD BD 4*RD 3*BD 7*BD H", "R2000: H BS H 4*BD 8*BD 6*BD TV TV",
    "R13-14: 11*B RC RC B B RC RC RC B RC RC RC RC BS 5*BS H", "ALL: 8*BD BD", "R2000: 6*B 3*BS", "ALL: 8*BD",
    "R13-14: 5*TV", "R2000: BD B BS 4*B", "ALL: BS BS BS", "R2000: 11*BS B B 4*BS B BS H 4*H BS BS",
    "ALL: 8*H 5*H", "R13-14: 7*H", "R2000: BS BS TV TV H H H BL BS BS3 H TV TV 7*H"};

void WriteField(DwgBitWriter& w, const std::string& field)
{
    // Each token writes one fixed value in its encoding. BD 0.5 and RD 0.25 take the full raw
    // form, and a token not listed here writes nothing.
    if (field == "B")
        w.Bit(0);
    else if (field == "BS")
        w.BS(0);
    else if (field == "BS3")
        w.BS(3);
    else if (field == "BL")
        w.BL(0);
    else if (field == "BD")
        w.BD(0.5);
    else if (field == "RD")
        w.RD(0.25);
    else if (field == "RC")
        w.RC(0);
    else if (field == "TV")
        w.T("x");
    else if (field == "H")
        w.H(0x1F, 5);
}

}  // namespace

DwgTestWriter::DwgTestWriter(std::string versionText) : version(std::move(versionText))
{
    // Characters 4 and 5 choose the release: AC1015 gives 2000, AC1012 gives 13, and anything else
    // gives 14, including a string shorter than six.
    const std::string digits = version.size() >= 6 ? version.substr(4, 2) : "";
    release = digits == "15" ? 2000 : digits == "12" ? 13 : 14;
}

std::string DwgTestWriter::HeaderVariables() const
{
    DwgBitWriter w;
    w.Bytes(Sentinel(kHeaderStart));
    // Placeholder size long, patched once the variables are written.
    const uint64_t sizeAt = w.BitCount();
    w.RL(0);
    bool on = true;
    for (const char* line : kVariableListing) {
        std::istringstream tokens(line);
        std::string family, token;
        tokens >> family;
        // ALL runs are always written, R2000 runs only for release 2000, and R13-14 runs only for
        // the other releases.
        on = family == "ALL:" || (family == "R2000:") == (release == 2000);
        while (on && tokens >> token) {
            const size_t star = token.find('*');
            // A count before the star repeats the field, so 8*BD writes eight BDs.
            const int count = star == std::string::npos ? 1 : std::stoi(token.substr(0, star));
            const std::string field = star == std::string::npos ? token : token.substr(star + 1);
            for (int i = 0; i < count; i++)
                WriteField(w, field);
        }
    }
    w.Pad();
    // The size counts the bytes after the size long, up to the padding. With sizeAt at bit 128 and
    // 960 bits written, (960 - 128) / 8 - 4 gives 100.
    w.PatchRL(sizeAt, uint32_t((w.BitCount() - sizeAt) / 8 - 4));
    w.RS(0xC0C1);
    w.Bytes(Sentinel(kHeaderEnd));
    return w.Data();
}

std::string DwgTestWriter::Classes() const
{
    struct Class {
        int number;
        const char* dxfName;
    };
    std::vector<Class> classes{{501, "DICTIONARYVAR"}};
    // Before release 2000, a second class is registered under lwpolylineClass, the type number
    // AddLwPolyline uses for those releases.
    if (release < 2000)
        classes.push_back({lwpolylineClass, "LWPOLYLINE"});
    DwgBitWriter data;
    for (const Class& c : classes) {
        data.BS(c.number);
        data.BS(0);
        data.T("ObjectDBX Classes");
        data.T(std::string("AcDb") + c.dxfName);
        data.T(c.dxfName);
        data.Bit(0);
        data.BS(c.number == lwpolylineClass ? 0x1F2 : 0x1F3);
    }
    data.Pad();
    DwgBitWriter w;
    w.Bytes(Sentinel(kClassesStart));
    // The long holds the padded class data's byte count; the sentinels and trailer are not
    // included.
    w.RL(uint32_t(data.Data().size()));
    w.Bytes(data.Data());
    w.RS(0xC0C1);
    w.Bytes(Sentinel(kClassesEnd));
    return w.Data();
}

uint64_t DwgTestWriter::ObjectHead(DwgBitWriter& w, uint64_t handle) const
{
    // Returns the size long's bit position so the caller can patch in the data's bit length later.
    // From 2000 on it sits before the handle; earlier, after the empty extended data. This is the
    // order ReadBlockHeader reads.
    uint64_t sizeAt = ~uint64_t(0);
    if (release == 2000) {
        sizeAt = w.BitCount();
        w.RL(0);
    }
    w.H(handle);
    w.BS(0);  // no extended data
    if (release < 2000) {
        sizeAt = w.BitCount();
        w.RL(0);
    }
    w.BL(0);  // no reactors
    return sizeAt;
}

uint64_t DwgTestWriter::Add(uint64_t handle, const DwgBitWriter& body, size_t index)
{
    DwgBitWriter size;
    // Each object is its body's byte count as an MS, then the body, then a two-byte trailer. An
    // index at or past the end appends.
    size.MS(uint32_t(body.Data().size()));
    Object o{handle, size.Data() + body.Data() + std::string("\xC1\xC0", 2)};
    objects.insert(index < objects.size() ? objects.begin() + ptrdiff_t(index) : objects.end(), o);
    return handle;
}

uint64_t DwgTestWriter::AddRaw(int type, const DwgBitWriter& body)
{
    DwgBitWriter w;
    w.BS(type);
    w.Append(body);
    w.Pad();
    return Add(NextHandle(), w);
}

uint64_t DwgTestWriter::AddLayer(const std::string& name, int colour, int flags)
{
    const uint64_t handle = NextHandle();
    DwgBitWriter w;
    w.BS(51);
    const uint64_t sizeAt = ObjectHead(w, handle);
    w.T(name);
    w.Bit(0);
    w.BS(0);
    w.Bit(0);
    if (release < 2000) {
        w.Bit(flags & 1);         // frozen
        w.Bit((flags & 2) != 0);  // off
        w.Bit(0);
        w.Bit((flags & 8) != 0);  // locked
    } else {
        w.BS(flags);
    }
    w.BS(colour);
    // Stores the bit length from the start of the body, type included, up to this point, before
    // the handles.
    w.PatchRL(sizeAt, uint32_t(w.BitCount()));
    w.H(0x1, 4);  // the layer table
    // Null handles follow the table handle: four from release 2000, three before.
    for (int i = 0; i < (release == 2000 ? 4 : 3); i++)
        w.H(0, 5);
    w.Pad();
    return Add(handle, w);
}

void DwgTestWriter::CopyObject(uint64_t handle, size_t index)
{
    // Copies the first object with that handle to index, clamped to the end; an unknown handle
    // does nothing. The copy is marked unmapped, so ObjectMap skips it and the map keeps the
    // original's position.
    for (const Object& o : objects)
        if (o.handle == handle) {
            Object copy = o;
            copy.mapped = false;
            objects.insert(objects.begin() + ptrdiff_t(std::min(index, objects.size())), copy);
            return;
        }
}

uint64_t DwgTestWriter::AddBlockHeader(const std::string& name)
{
    // A header with a zero base and null first and last handles, appended after every object so
    // far.
    return WriteBlockHeader(NextHandle(), name, {}, 0, 0, objects.size());
}

uint64_t DwgTestWriter::WriteBlockHeader(uint64_t handle, const std::string& name, DwgPoint base, uint64_t first,
                                         uint64_t last, size_t index)
{
    DwgBitWriter w;
    w.BS(49);
    const uint64_t sizeAt = ObjectHead(w, handle);
    w.T(name);
    w.Bit(0);      // 64-flag
    w.BS(0);       // xref index
    w.Bits(0, 3);  // xref dependent, anonymous, attributes
    w.Bit(0);      // not an xref
    w.Bit(0);      // not overlaid
    // Release 2000 adds one more bit here, the one ReadBlockHeader reads after the overlaid flag.
    if (release == 2000)
        w.Bit(1);  // loaded
    w.Point(base);
    w.T("");
    if (release == 2000) {
        // A zero byte ends the insert-count run at once, so the reader counts no inserts and skips
        // one handle at the end. The text and a zero preview length follow.
        w.RC(0);  // no inserts
        w.T("");
        w.BL(0);
    }
    w.PatchRL(sizeAt, uint32_t(w.BitCount()));
    // The table handle and three nulls are the four handles the reader skips when there are no
    // reactors. After them come first, last, one null, and from 2000 the single per-insert handle.
    w.H(0x1, 4);
    for (int i = 0; i < 3; i++)
        w.H(0, 3);
    w.H(first, 4);
    w.H(last, 4);
    w.H(0, 3);
    if (release == 2000)
        w.H(0, 5);
    w.Pad();
    return Add(handle, w, index);
}

uint64_t DwgTestWriter::AddBlock(const std::string& name, DwgPoint base,
                                 const std::function<void(uint64_t owner)>& entities)
{
    // The header's handle is taken before the type 4 entity's. The header is placed at index at,
    // ahead of that entity in object order.
    const uint64_t handle = NextHandle();
    const size_t at = objects.size();
    const DwgTestEntity own{0, 256, handle};
    AddEntity(4, own, [&](DwgBitWriter& w) { w.T(name); });
    const uint64_t first = PeekHandle();
    entities(handle);
    // first and last bracket the handles taken while entities ran. When it added nothing, last
    // falls below first and both point to the type 5 entity.
    const uint64_t last = PeekHandle() - 1;
    const uint64_t end = AddEntity(5, own, [](DwgBitWriter&) {});
    WriteBlockHeader(handle, name, base, first <= last ? first : end, first <= last ? last : end, at);
    return handle;
}

std::string DwgTestWriter::ObjectMap(uint32_t dataStart, std::vector<uint32_t>& offsets) const
{
    // Only mapped objects enter, sorted by handle. Among mapped objects sharing a handle, the last
    // one's offset wins.
    std::map<uint64_t, uint32_t> sorted;
    for (size_t i = 0; i < objects.size(); i++)
        if (objects[i].mapped)
            sorted[objects[i].handle] = dataStart + offsets[i];
    std::string out;
    // A page is its size, high byte first and counting the pairs plus the two trailer bytes, then
    // the pairs, then the trailer.
    auto page = [&](const std::string& pairs) {
        const uint16_t size = uint16_t(pairs.size() + 2);
        out += char(size >> 8);
        out += char(size & 0xFF);
        out += pairs;
        out += std::string("\xC2\xC3", 2);
    };
    DwgBitWriter pairs;
    uint64_t lastHandle = 0;
    int64_t lastOffset = 0;
    for (const auto& [handle, offset] : sorted) {
        // Pages stay below the published limit of 2032 bytes; each starts again from zero.
        if (pairs.Data().size() > 2000) {
            page(pairs.Data());
            pairs = DwgBitWriter();
            lastHandle = 0;
            lastOffset = 0;
        }
        // Each pair is the handle's rise since the last pair as an unsigned MC, then the offset's
        // change as a signed MC. Handle 5 at 100 followed by handle 6 at 140 gives 5, 100, then 1,
        // 40.
        pairs.MC(int64_t(handle - lastHandle), false);
        pairs.MC(int64_t(offset) - lastOffset, true);
        lastHandle = handle;
        lastOffset = offset;
    }
    if (pairs.BitCount())
        page(pairs.Data());
    // An empty page, size 2, ends the map.
    page("");
    return out;
}

std::string DwgTestWriter::File() const
{
    const int locators = release == 13 ? 3 : 5;
    // 25 bytes come first: version, seven zeros, preview long, two shorts and the count. Then 9
    // bytes per locator, then the two-byte trailer and 16-byte sentinel. That totals 88 bytes for
    // R14 and 70 for R13.
    const uint32_t headerEnd = 25 + 9 * uint32_t(locators) + 2 + 16;
    const std::string variables = HeaderVariables();
    const std::string classes = Classes();
    const uint32_t dataStart = headerEnd + uint32_t(variables.size() + classes.size());
    std::vector<uint32_t> offsets;
    std::string data;
    for (const Object& o : objects) {
        // Offsets are taken at each object's final place, so objects inserted into the middle
        // shift the ones after them.
        offsets.push_back(uint32_t(data.size()));
        data += o.bytes;
    }
    const uint32_t mapOffset = dataStart + uint32_t(data.size());
    const std::string map = ObjectMap(dataStart, offsets);

    DwgBitWriter head;
    head.Bytes(version.substr(0, 6));
    head.Bytes(std::string(7, '\0'));
    head.RL(0);     // no preview image
    head.RS(0);
    head.RS(30);    // code page
    head.RL(uint32_t(locators));
    // Locators 3 and 4, present only in five-locator files, have zero offset and size. The objects
    // have no locator and are reached through the map.
    const uint32_t sectionOffsets[5] = {headerEnd, headerEnd + uint32_t(variables.size()), mapOffset, 0, 0};
    const uint32_t sectionSizes[5] = {uint32_t(variables.size()), uint32_t(classes.size()), uint32_t(map.size()), 0,
                                      0};
    for (int i = 0; i < locators; i++) {
        head.RC(uint8_t(i));
        head.RL(sectionOffsets[i]);
        head.RL(sectionSizes[i]);
    }
    head.RS(0xC0C1);
    head.Bytes(Sentinel(kFileHeaderEnd));
    return head.Data() + variables + classes + data + map;
}

uint64_t DwgTestWriter::AddEntity(int type, const DwgTestEntity& e, const std::function<void(DwgBitWriter&)>& fields,
                                  const std::function<void(DwgBitWriter&)>& handles)
{
    const uint64_t handle = NextHandle();
    DwgBitWriter w;
    w.BS(type);
    uint64_t sizeAt = 0;
    // The size long sits before the handle from 2000 on, and after the preview bit before 2000, as
    // in ObjectHead.
    if (release == 2000) {
        sizeAt = w.BitCount();
        w.RL(0);
    }
    w.H(handle);
    w.BS(0);   // no extended data
    w.Bit(0);  // no preview
    if (release < 2000) {
        sizeAt = w.BitCount();
        w.RL(0);
    }
    w.Bits(e.owner ? 0b00 : 0b10, 2);  // owned by a block, or in model space
    w.BL(0);                            // no reactors
    if (release < 2000)
        w.Bit(1);  // linetype by layer
    w.Bit(1);      // no links to the entities around it
    w.BS(e.colour);
    w.BD(1.0);
    if (release == 2000) {
        w.Bits(0, 2);  // linetype by layer
        w.Bits(0, 2);  // plot style by layer
    }
    w.BS(0);
    if (release == 2000)
        w.RC(29);
    fields(w);
    // The size covers the head and fields up to here; the handles after it are not counted.
    w.PatchRL(sizeAt, uint32_t(w.BitCount()));
    // The owner handle is written only for owned entities, matching the 00 mode bits above.
    if (e.owner)
        w.H(e.owner, 4);
    w.H(0, 3);  // no extension dictionary
    w.H(e.layer, 5);
    if (handles)
        handles(w);
    w.Pad();
    return Add(handle, w);
}

uint64_t DwgTestWriter::AddLine(const DwgTestEntity& e, DwgPoint a, DwgPoint b, double thickness)
{
    return AddEntity(19, e, [&](DwgBitWriter& w) {
        if (release < 2000) {
            w.Point(a);
            w.Point(b);
        } else {
            // From 2000, the end point is sent as DDs against the start, and z is dropped when
            // both are zero. (0,0,0) to (4,0,0) sends its end y as the bare two-bit 00.
            const bool flat = a.z == 0 && b.z == 0;
            w.Bit(flat);
            w.RD(a.x);
            w.DD(b.x, a.x);
            w.RD(a.y);
            w.DD(b.y, a.y);
            if (!flat) {
                w.RD(a.z);
                w.DD(b.z, a.z);
            }
        }
        w.BT(thickness, release);
        w.BE(0, 0, 1, release);
    });
}

uint64_t DwgTestWriter::AddCircle(const DwgTestEntity& e, DwgPoint centre, double radius, double thickness)
{
    return AddEntity(18, e, [&](DwgBitWriter& w) {
        w.Point(centre);
        w.BD(radius);
        w.BT(thickness, release);
        w.BE(0, 0, 1, release);
    });
}

uint64_t DwgTestWriter::AddArc(const DwgTestEntity& e, DwgPoint centre, double radius, double start, double end)
{
    return AddEntity(17, e, [&](DwgBitWriter& w) {
        w.Point(centre);
        w.BD(radius);
        w.BT(0, release);
        w.BE(0, 0, 1, release);
        w.BD(start);
        w.BD(end);
    });
}

uint64_t DwgTestWriter::AddEllipse(const DwgTestEntity& e, DwgPoint centre, DwgPoint major, double ratio,
                                   double start, double end)
{
    return AddEntity(35, e, [&](DwgBitWriter& w) {
        w.Point(centre);
        w.Point(major);
        w.Point({0, 0, 1});
        w.BD(ratio);
        w.BD(start);
        w.BD(end);
    });
}

uint64_t DwgTestWriter::AddLwPolyline(const DwgTestEntity& e, const std::vector<DwgPoint>& points,
                                      const std::vector<double>& bulges, int flags, double elevation)
{
    // From 2000 the fixed type 77; before, the class number registered in Classes.
    const int type = release == 2000 ? 77 : lwpolylineClass;
    return AddEntity(type, e, [&](DwgBitWriter& w) {
        // Only flag 512 is kept from the caller. 8 is added for a non-zero elevation and 16 when
        // bulges are given, and those two flags decide whether the elevation and the bulge count
        // are written.
        int f = flags & 512;
        if (elevation != 0)
            f |= 8;
        if (!bulges.empty())
            f |= 16;
        w.BS(f);
        if (f & 8)
            w.BD(elevation);
        w.BL(int64_t(points.size()));
        if (f & 16)
            w.BL(int64_t(bulges.size()));
        for (size_t i = 0; i < points.size(); i++) {
            // From 2000, each vertex after the first is sent as DDs against the one before.
            if (release == 2000 && i > 0) {
                w.DD(points[i].x, points[i - 1].x);
                w.DD(points[i].y, points[i - 1].y);
            } else {
                w.RD(points[i].x);
                w.RD(points[i].y);
            }
        }
        for (double b : bulges)
            w.BD(b);
    });
}

uint64_t DwgTestWriter::Add3dFace(const DwgTestEntity& e, const std::vector<DwgPoint>& c)
{
    return AddEntity(28, e, [&](DwgBitWriter& w) {
        // Before 2000, every corner given is written as a full point, followed by a zero BS.
        if (release < 2000) {
            for (const DwgPoint& p : c)
                w.Point(p);
            w.BS(0);
            return;
        }
        // The 2000 form reads exactly four corners. The first corner's z is sent raw only when
        // some corner is off z = 0, while corners 1 to 3 always send z as a DD against the one
        // before.
        const bool flat = c[0].z == 0 && c[1].z == 0 && c[2].z == 0 && c[3].z == 0;
        w.Bit(1);  // no invisible edges
        w.Bit(flat);
        w.RD(c[0].x);
        w.RD(c[0].y);
        if (!flat)
            w.RD(c[0].z);
        for (int i = 1; i < 4; i++) {
            w.DD(c[i].x, c[i - 1].x);
            w.DD(c[i].y, c[i - 1].y);
            w.DD(c[i].z, c[i - 1].z);
        }
    });
}

uint64_t DwgTestWriter::AddOutline(int type, const DwgTestEntity& e, const std::vector<DwgPoint>& c,
                                   double thickness, double elevation)
{
    return AddEntity(type, e, [&](DwgBitWriter& w) {
        w.BT(thickness, release);
        w.BD(elevation);
        for (const DwgPoint& p : c) {
            w.RD(p.x);
            w.RD(p.y);
        }
        w.BE(0, 0, 1, release);
    });
}

uint64_t DwgTestWriter::AddInsert(const DwgTestEntity& e, uint64_t block, DwgPoint at, DwgPoint scale,
                                  double rotation, bool minsert)
{
    return AddEntity(minsert ? 8 : 7, e,
                     [&](DwgBitWriter& w) {
                         w.Point(at);
                         // Before 2000 the scale is a full point. From 2000 a two-bit code picks
                         // the form: 11 for unit scale, 10 for one raw uniform value, 01 for x = 1
                         // with y and z as DDs against 1, and 00 for raw x with y and z as DDs
                         // against x. {2, 2, 2} sends 10 then RD(2).
                         if (release < 2000) {
                             w.Point(scale);
                         } else if (scale.x == 1 && scale.y == 1 && scale.z == 1) {
                             w.Bits(0b11, 2);
                         } else if (scale.x == scale.y && scale.y == scale.z) {
                             w.Bits(0b10, 2);
                             w.RD(scale.x);
                         } else if (scale.x == 1) {
                             w.Bits(0b01, 2);
                             w.DD(scale.y, 1.0);
                             w.DD(scale.z, 1.0);
                         } else {
                             w.Bits(0b00, 2);
                             w.RD(scale.x);
                             w.DD(scale.y, scale.x);
                             w.DD(scale.z, scale.x);
                         }
                         w.BD(rotation);
                         w.Point({0, 0, 1});
                         w.Bit(0);  // no attributes
                         // Four more fixed fields for the minsert type.
                         if (minsert) {
                             w.BS(2);
                             w.BS(3);
                             w.BD(10);
                             w.BD(20);
                         }
                     },
                     [&](DwgBitWriter& w) { w.H(block, 5); });
}

uint64_t DwgTestWriter::AddPolyline(int type, const DwgTestEntity& e, const std::function<void(DwgBitWriter&)>& header,
                                    const std::vector<DwgTestVertex>& vertices)
{
    // The polyline takes the next handle. The handles it writes assume the vertices take the
    // handles right after it and the end entity follows them: handle 40 with three vertices names
    // vertices 41 to 43 and end 44.
    const uint64_t handle = PeekHandle();
    const uint64_t last = handle + vertices.size();
    AddEntity(type, e, header, [&](DwgBitWriter& w) {
        // With no vertices both range handles are null, but the end handle is still written.
        w.H(vertices.empty() ? 0 : handle + 1, 4);
        w.H(vertices.empty() ? 0 : last, 4);
        w.H(last + 1, 3);
    });
    // Vertices and the end entity are owned by the polyline and share its layer and colour.
    const DwgTestEntity owned{e.layer, e.colour, handle};
    for (const DwgTestVertex& v : vertices)
        AddEntity(v.type, owned, [&](DwgBitWriter& w) {
            // Type 14 writes its face indexes only. Other vertices write flags and point, plus
            // four zero BDs for type 10.
            if (v.type == 14) {
                for (int index : v.face)
                    w.BS(index);
                return;
            }
            w.RC(uint8_t(v.flags));
            w.Point(v.point);
            if (v.type == 10)
                for (int i = 0; i < 4; i++)
                    w.BD(0);
        });
    AddEntity(6, owned, [](DwgBitWriter&) {});
    return handle;
}

uint64_t DwgTestWriter::AddPolyline2d(const DwgTestEntity& e, const std::vector<DwgPoint>& points, int flags,
                                      int curveType, double thickness, double elevation,
                                      const std::vector<int>& vertexFlags)
{
    std::vector<DwgTestVertex> vertices;
    for (size_t i = 0; i < points.size(); i++)
        vertices.push_back({10, points[i], i < vertexFlags.size() ? vertexFlags[i] : 0});
    return AddPolyline(15, e,
                       [&](DwgBitWriter& w) {
                           w.BS(flags);
                           w.BS(curveType);
                           w.BD(0);
                           w.BD(0);
                           w.BT(thickness, release);
                           w.BD(elevation);
                           w.BE(0, 0, 1, release);
                       },
                       vertices);
}

uint64_t DwgTestWriter::AddPolymesh(const DwgTestEntity& e, int m, int n, int flags, int curveType,
                                    const std::vector<DwgPoint>& points)
{
    std::vector<DwgTestVertex> vertices;
    for (const DwgPoint& p : points)
        vertices.push_back({12, p});
    return AddPolyline(30, e,
                       [&](DwgBitWriter& w) {
                           // Flag 16 is always set on top of the caller's flags.
                           w.BS(flags | 16);
                           w.BS(curveType);
                           w.BS(m);
                           w.BS(n);
                           w.BS(0);
                           w.BS(0);
                       },
                       vertices);
}

uint64_t DwgTestWriter::AddPolyface(const DwgTestEntity& e, int vertexCount, int faceCount,
                                    const std::vector<DwgTestVertex>& vertices)
{
    // The counts are written as given, not derived from vertices, so they can claim more than the
    // file holds.
    return AddPolyline(29, e,
                       [&](DwgBitWriter& w) {
                           w.BS(vertexCount);
                           w.BS(faceCount);
                       },
                       vertices);
}

uint64_t DwgTestWriter::AddSpline(const DwgTestEntity& e, int degree, const std::vector<double>& knots,
                                  const std::vector<DwgPoint>& points, const std::vector<double>& weights)
{
    return AddEntity(36, e, [&](DwgBitWriter& w) {
        w.BS(1);
        w.BS(degree);
        // The rational bit and the later weight bit both follow whether weights were given. When
        // given, weights need one entry per point, since each point is followed by its weight.
        w.Bit(!weights.empty());  // rational
        w.Bit(0);
        w.Bit(0);
        w.BD(1e-10);
        w.BD(1e-10);
        w.BL(int64_t(knots.size()));
        w.BL(int64_t(points.size()));
        w.Bit(!weights.empty());
        for (double k : knots)
            w.BD(k);
        for (size_t i = 0; i < points.size(); i++) {
            w.Point(points[i]);
            if (!weights.empty())
                w.BD(weights[i]);
        }
    });
}

uint64_t DwgTestWriter::AddFitSpline(const DwgTestEntity& e, const std::vector<DwgPoint>& points, DwgPoint start,
                                     DwgPoint end)
{
    return AddEntity(36, e, [&](DwgBitWriter& w) {
        // A fixed 2 and degree 3, then one tolerance, the start and end points, and a BS point
        // count.
        w.BS(2);
        w.BS(3);
        w.BD(1e-10);
        w.Point(start);
        w.Point(end);
        w.BS(int(points.size()));
        for (const DwgPoint& p : points)
            w.Point(p);
    });
}

uint64_t DwgTestWriter::AddDimension(int type, const DwgTestEntity& e, const DwgPoint (&p)[7],
                                     const std::string& text, double rotation)
{
    return AddEntity(type, e,
                     [&](DwgBitWriter& w) {
                         w.Point({0, 0, 1});
                         w.RD(p[1].x);
                         w.RD(p[1].y);
                         w.BD(p[1].z);
                         w.RC(0);
                         w.T(text);
                         w.BD(0);
                         w.BD(0);
                         w.Point({1, 1, 1});
                         w.BD(0);
                         // From 2000, four more fixed values sit among the common fields. After
                         // them, each type picks its own points from p, and p[2] is never read.
                         if (release == 2000) {
                             w.BS(5);
                             w.BS(1);
                             w.BD(1);
                             w.BD(0);
                         }
                         w.RD(0);
                         w.RD(0);
                         switch (type) {
                         case 20:
                             w.Point(p[0]);
                             w.Point(p[3]);
                             w.Point(p[4]);
                             w.RC(0);
                             break;
                         case 21:
                         case 22:
                             w.Point(p[3]);
                             w.Point(p[4]);
                             w.Point(p[0]);
                             w.BD(0);
                             if (type == 21)
                                 w.BD(rotation);
                             break;
                         case 23:
                             w.Point(p[0]);
                             w.Point(p[3]);
                             w.Point(p[4]);
                             w.Point(p[5]);
                             break;
                         case 24:
                             w.RD(p[6].x);
                             w.RD(p[6].y);
                             w.Point(p[3]);
                             w.Point(p[4]);
                             w.Point(p[5]);
                             w.Point(p[0]);
                             break;
                         case 25:
                             w.Point(p[0]);
                             w.Point(p[5]);
                             w.BD(0);
                             break;
                         default:
                             // Any type not listed writes p[5], p[0] and a zero BD.
                             w.Point(p[5]);
                             w.Point(p[0]);
                             w.BD(0);
                         }
                     },
                     [](DwgBitWriter& w) {
                         w.H(0x30, 5);  // dimension style
                         w.H(0x31, 5);  // anonymous block
                     });
}

void DwgAddSampleEntities(DwgTestWriter& w, int rounds)
{
    // Two layers and a two-entity block come first, then the model-space header. Each round adds
    // the same set of entities moved 10 along x, so round 2 starts at x = 20.
    const uint64_t walls = w.AddLayer("Walls", 1);
    const uint64_t doors = w.AddLayer("Doors", -3, 8);
    const uint64_t block = w.AddBlock("Door", {1, 0, 0}, [&](uint64_t owner) {
        w.AddLine({doors, 256, owner}, {1, 0, 0}, {2, 1, 0});
        w.AddArc({doors, 256, owner}, {1, 0, 0}, 1, 0, 1.5707963267948966);
    });
    w.AddBlockHeader("*Model_Space");
    for (int r = 0; r < rounds; r++) {
        const double x = 10.0 * r;
        w.AddLine({walls}, {x, 0, 0}, {x + 4, 0, 0});
        w.AddLine({walls, 5}, {x, 0, 1}, {x, 3, 2}, 0.5);
        w.AddCircle({walls}, {x + 2, 2, 0}, 1.5);
        w.AddArc({walls}, {x, 5, 0}, 2, 0.25, 2.5);
        w.AddEllipse({doors}, {x, 8, 0}, {3, 1, 0}, 0.5, 0, 3.0);
        w.AddLwPolyline({walls}, {{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 3}}, {0, 0.5, 0, -1}, 512);
        w.AddPolyline2d({walls}, {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}}, 1, 0, 0, 2);
        w.AddPolymesh({walls}, 3, 3, 32, 0,
                      {{x, 0, 0}, {x + 1, 0, 1}, {x + 2, 0, 0}, {x, 1, 1}, {x + 1, 1, 2}, {x + 2, 1, 1}, {x, 2, 0},
                       {x + 1, 2, 1}, {x + 2, 2, 0}});
        DwgTestVertex face;
        face.type = 14;
        face.face[0] = 1;
        face.face[1] = 2;
        face.face[2] = -3;
        // Three vertices and one face whose third index is -3; the counts 3 and 1 match them.
        w.AddPolyface({walls}, 3, 1, {{13, {x, 0, 0}, 64}, {13, {x + 1, 0, 0}, 64}, {13, {x, 1, 0}, 64}, face});
        w.Add3dFace({walls}, {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 1}});
        w.Add3dFace({walls}, {{x, 0, 0}, {x + 1, 1, 0}, {x, 1, 1}, {x, 1, 1}});
        w.AddOutline(31, {walls}, {{x, 0}, {x + 1, 0}, {x, 1}, {x + 1, 1}});
        w.AddOutline(32, {walls}, {{x, 0}, {x + 1, 0}, {x, 1}, {x, 1}});
        w.AddSpline({walls}, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{x, 0}, {x + 1, 1}, {x + 2, 1}, {x + 3, 0}});
        // Types 21 and 25 read p[0], p[1], p[3], p[4] and p[5]; p[2] and p[6] go unused here.
        const DwgPoint p[7] = {{x, 2, 0}, {x + 1, 3, 0}, {}, {x + 2, 0, 0}, {x, 0, 0}, {x + 5, 5, 0}, {x + 1, 1, 0}};
        w.AddDimension(21, {walls}, p, "<>", 0.5);
        w.AddDimension(25, {walls}, p, "");
        w.AddInsert({walls}, block, {x, 10, 0}, {2, 2, 2});
        w.AddInsert({walls}, block, {x, 12, 0}, {1, 1, 1}, 0.5);
    }
}
