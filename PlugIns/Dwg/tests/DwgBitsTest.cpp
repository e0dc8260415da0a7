// The bit primitives of the DWG reader, read straight from a file of the bits given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "PlugIns/Dwg/testing/DwgTestImport.h"

namespace {

// Bytes of a string of '0' and '1' (spaces ignored), most significant bit first, zero-padded.
std::string FromBits(const std::string& bits)
{
    // n counts only the '0' and '1' characters, and a fresh zero byte starts at every eighth of
    // them, so a last partial byte is padded with zeros: "01 11111111" gives the bytes 0x7F and
    // 0xC0.
    std::string bytes;
    int n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            bytes += '\0';
        if (c == '1')
            bytes.back() = char(uint8_t(bytes.back()) | (0x80 >> (n % 8)));
        n++;
    }
    return bytes;
}

// Each copy is followed by a space, which FromBits skips, so the result reads as separate bytes.
std::string Repeat(const std::string& byte, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += byte + " ";
    return out;
}

// One call of a primitive. The reader gets the release first, and read turns the call's result
// into a double. ok is the expected return, value is compared only when ok is nonzero, and
// bitsRead is the reader's bit position afterwards, checked even when the call fails.
struct BitCase {
    const char* what;
    std::string bits;
    int release;
    std::function<int(DwgReader&, double*)> read;
    int ok;
    double value;
    uint64_t bitsRead;
};

// These adapters widen each primitive's own result type to a double, so that a single table can
// hold every case.
int Short(DwgReader& r, double* v)
{
    int16_t s;
    int ok = r.ReadBitShort(&s);
    *v = s;
    return ok;
}

int SignedChar(DwgReader& r, double* v)
{
    int8_t c;
    int ok = r.ReadRawChar(&c);
    *v = c;
    return ok;
}

int Double(DwgReader& r, double* v)
{
    return r.ReadBitDouble(v);
}

int Thickness(DwgReader& r, double* v)
{
    return r.ReadThickness(v);
}

int DefaultOne(DwgReader& r, double* v)
{
    return r.ReadDefaultDouble(v, 1.0);
}

int Modular(DwgReader& r, double* v)
{
    int64_t m = 0;
    int ok = r.ReadModularChar(&m, nullptr, 1);
    *v = double(m);
    return ok;
}

TEST(DwgBitsTest, PrimitivesDecodeTheirCodes)
{
    // Worked cases. The BS code 00 takes an RS stored low byte first, so 00000001 10000000 is
    // 0x8001, which is -32767 as int16_t, after 2 + 16 bits. The DD code 01 keeps the default 1.0
    // but replaces its low four bytes with 01 00 00 00, which sets the mantissa's last bit. The MC
    // byte 0100 0101 has its high bit clear, so it ends the number, and its 0x40 bit makes the 5
    // negative. Both MC cases stop after 32 bytes (256 bits).
    const BitCase cases[] = {
        {"BS 01 then 0xFF is unsigned", "01 11111111", 2000, Short, 1, 255.0, 10},
        {"BS 11", "11", 2000, Short, 1, 256.0, 2},
        {"BS 10", "10", 2000, Short, 1, 0.0, 2},
        {"BS 00 with an RS", "00 00000001 10000000", 2000, Short, 1, double(int16_t(0x8001)), 18},
        {"RC signed", "11111111", 2000, SignedChar, 1, -1.0, 8},
        {"BD 01", "01", 2000, Double, 1, 1.0, 2},
        {"BD 10", "10", 2000, Double, 1, 0.0, 2},
        {"BD 11 fails", "11", 2000, Double, 0, 0.0, 2},
        {"DD 01 patches the low four bytes", "01 00000001 00000000 00000000 00000000", 2000, DefaultOne, 1,
         1.0 + std::ldexp(1.0, -52), 34},
        {"DD 00 is the default", "00", 2000, DefaultOne, 1, 1.0, 2},
        {"BT 1 in 2000 is zero", "1 1", 2000, Thickness, 1, 0.0, 1},
        {"BT in 14 is a BD", "1 1", 14, Thickness, 0, 0.0, 2},
        {"BT in 14 reads the BD code 01", "0 1", 14, Thickness, 1, 1.0, 2},
        {"MC signed negative", "0100 0101", 2000, Modular, 1, -5.0, 8},
        {"MC of 32 bytes", Repeat("10000000", 31) + "00000000", 2000, Modular, 1, 0.0, 256},
        {"MC needing 33 bytes fails", Repeat("10000000", 33), 2000, Modular, 0, 0.0, 256},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.what);
        DwgTestImport t;
        // The release is set after Attach, because the BT cases read the same bits differently in
        // 14 and 2000.
        t.Attach(FromBits(c.bits));
        t.reader.release = c.release;
        // The value starts at -99, so a read that never stores a value cannot pass as a zero.
        double value = -99.0;
        // An ASSERT inside the loop returns from the test, so any later cases are not run.
        ASSERT_EQ(c.ok, c.read(t.reader, &value));
        if (c.ok) {
            EXPECT_EQ(c.value, value);
        }
        // The position shows how many bits a failing code used up: the BD code 11 uses its 2 bits.
        EXPECT_EQ(c.bitsRead, t.reader.BitPos());
    }
}

TEST(DwgBitsTest, ModularShortOfTwoWordsCountsFourBytes)
{
    DwgTestImport t;
    // The MS words are stored low byte first. 0x8001 has its high bit set, so another word follows
    // and it adds 1. The second word, 0x0002, adds 2 << 15 = 65536, giving 65537 in four bytes.
    t.Attach(std::string("\x01\x80\x02\x00", 4));
    int32_t value = 0;
    int bytes = 0;
    ASSERT_EQ(1, t.reader.ReadModularShort(&value, &bytes));
    EXPECT_EQ(65537, value);
    EXPECT_EQ(4, bytes);
}

TEST(DwgBitsTest, HandlesAndTexts)
{
    DwgTestImport t;
    // H of counter 0, H of two bytes, H with a counter of 9, which no 64-bit handle has.
    t.Attach(FromBits("0101 0000  0100 0010 00000001 00000010  0000 1001"));
    // The handle starts at 7, so reading 0 shows that a counter of 0 still stores a value. The
    // two-byte handle takes 01 then 02 with the most significant byte first, giving 0x102.
    uint64_t handle = 7;
    ASSERT_EQ(1, t.reader.ReadHandle(&handle));
    EXPECT_EQ(0u, handle);
    ASSERT_EQ(1, t.reader.ReadHandle(&handle));
    EXPECT_EQ(0x102u, handle);
    EXPECT_EQ(0, t.reader.ReadHandle(&handle));
}

TEST(DwgBitsTest, LongTextsAreCutToTheNameBuffer)
{
    DwgTestImport t;
    // BS 00 with the length 300, then 300 characters and a marker byte.
    std::string bits = "00 00101100 00000001 " + Repeat("01100001", 300) + "11001100";
    // The length 00101100 00000001 is the RS 0x012C, which is 300.
    t.Attach(FromBits(bits));
    char buffer[kDwgNameSize + 8];
    // The 'z' fill shows which bytes the reader wrote: kDwgNameSize - 1 characters and the
    // terminator, with buffer[kDwgNameSize] left as it was.
    std::memset(buffer, 'z', sizeof(buffer));
    int counted = 0;
    ASSERT_EQ(1, t.reader.ReadTextCounted(buffer, &counted));
    EXPECT_EQ(std::string(kDwgNameSize - 1, 'a'), std::string(buffer));
    EXPECT_EQ('z', buffer[kDwgNameSize]);
    // counted covers the whole text, 2 code bits, the 16-bit length and 8 bits for each of the 300
    // characters, even though fewer characters are stored.
    EXPECT_EQ(18 + 8 * 300, counted);
    uint8_t marker;
    // Reading the marker next shows that the characters that did not fit were skipped rather than
    // left in the stream.
    ASSERT_EQ(1, t.reader.ReadRawChar(&marker));
    EXPECT_EQ(0xCC, marker);
}

TEST(DwgBitsTest, EndObjectReadsToTheBoundaryAndTheCheckBytes)
{
    // Starting on a byte boundary, EndObject reads just the two check bytes, ending at bit 16.
    // After 3 bits it first pads to bit 8, then ends at 24.
    for (int before : {0, 3}) {
        DwgTestImport t;
        t.Attach(std::string(4, '\0'));
        for (int i = 0; i < before; i++) {
            int bit;
            ASSERT_EQ(1, t.reader.ReadBit(&bit));
        }
        ASSERT_EQ(1, t.reader.EndObject());
        EXPECT_EQ(before ? 24u : 16u, t.reader.BitPos());
    }
}

TEST(DwgBitsTest, AStreamReadAtTheEndOfTheFileFailsWithCodeOne)
{
    DwgTestImport t;
    // The file is a single byte, so after its 8 bits the next bit is past the end.
    t.Attach("x");
    uint8_t byte;
    ASSERT_EQ(1, t.reader.ReadRawChar(&byte));
    int bit;
    EXPECT_EQ(0, t.reader.ReadBit(&bit));
    EXPECT_EQ(DWG_ERROR_END_OF_FILE, t.reader.errorCode);
}

}  // namespace

namespace {

TEST(DwgBitsTest, StreamReadsRunOnAcrossWindowRefills)
{
    std::string bytes;
    // The i * 7 + 3 pattern makes neighbouring bytes differ, so a shifted read that took the wrong
    // byte would show.
    for (int i = 0; i < 20000; i++)
        bytes += char(i * 7 + 3);
    DwgTestImport t;
    t.Attach(bytes);
    // Two bits first, so every byte read straddles two bytes of the file and some a refill.
    int bit;
    ASSERT_EQ(1, t.reader.ReadBitPair(&bit));
    // Each expected byte is the low six bits of one file byte followed by the top two bits of the
    // next. That is why the loop stops one byte early.
    for (int i = 0; i + 1 < 20000; i++) {
        uint8_t byte;
        ASSERT_EQ(1, t.reader.ReadRawChar(&byte)) << i;
        const unsigned expected = (uint8_t(bytes[i]) << 2 | uint8_t(bytes[i + 1]) >> 6) & 0xFF;
        ASSERT_EQ(expected, byte) << i;
    }
}

}  // namespace
