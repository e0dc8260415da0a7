// UUIDs from a generator seeded once from the kernel's random source, formatted and parsed in
// the RPC text form.
#include "core/kglUuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <random>

namespace {

void FillRandom(void* bytes, size_t n) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (n) {
        ssize_t got = getrandom(out, n, 0);
        if (got <= 0) break;
        out += got;
        n -= size_t(got);
    }
    if (n) {  // no kernel source: still distinct identifiers, if less unpredictable
        std::random_device device;
        for (; n; n--) *out++ = uint8_t(device());
    }
}

// Bumped in a forked child, so that every generator there reseeds rather than repeat its
// parent's identifiers.
std::atomic<uint32_t> forkGeneration{0};

// A generator per thread, seeded from the kernel once: a system call per identifier made creating
// many nodes slow, and so did one generator for the process behind a lock.
class UuidGenerator {
public:
    static UuidGenerator& Get() {
        static thread_local UuidGenerator generator;
        return generator;
    }

    void Fill(kglGuid* guid) {
        uint32_t generation = forkGeneration.load(std::memory_order_relaxed);
        if (generation != seededIn) {
            Seed();
            seededIn = generation;
        }
        uint64_t words[2] = {engine(), engine()};
        static_assert(sizeof words == sizeof *guid);
        std::memcpy(guid, words, sizeof words);
    }

private:
    UuidGenerator() : seededIn(forkGeneration.load()) {
        static const bool registered = [] {
            pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); });
            return true;
        }();
        (void)registered;
        Seed();
    }

    void Seed() {
        uint32_t words[std::mt19937_64::state_size];
        FillRandom(words, sizeof words);
        std::seed_seq sequence(std::begin(words), std::end(words));
        engine.seed(sequence);
    }

    uint32_t seededIn;
    std::mt19937_64 engine;
};

// The sixteen bytes in text order: Data1, Data2 and Data3 most significant byte first.
void ToTextOrder(const kglGuid& g, uint8_t bytes[16]) {
    for (int i = 0; i < 4; i++) bytes[i] = uint8_t(g.Data1 >> (24 - 8 * i));
    bytes[4] = uint8_t(g.Data2 >> 8);
    bytes[5] = uint8_t(g.Data2);
    bytes[6] = uint8_t(g.Data3 >> 8);
    bytes[7] = uint8_t(g.Data3);
    std::memcpy(bytes + 8, g.Data4, 8);
}

kglGuid FromTextOrder(const uint8_t bytes[16]) {
    kglGuid g;
    g.Data1 =
        uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}

// The text form groups the bytes 4-2-2-2-6.
bool HyphenAfter(int byte) {
    return byte == 3 || byte == 5 || byte == 7 || byte == 9;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

int kglUuidCreate(kglGuid* guid) {
    UuidGenerator::Get().Fill(guid);
    guid->Data3 = uint16_t((guid->Data3 & 0x0FFF) | 0x4000);   // version 4
    guid->Data4[0] = uint8_t((guid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return 1;
}

char16_t* kglUuidToString(const kglGuid* guid, char16_t* buffer) {
    static thread_local char16_t kept[kglUuidTextSize];
    if (!buffer) buffer = kept;
    static const char digits[] = "0123456789abcdef";
    uint8_t bytes[16];
    ToTextOrder(*guid, bytes);
    char16_t* out = buffer;
    for (int b = 0; b < 16; b++) {
        *out++ = char16_t(digits[bytes[b] >> 4]);
        *out++ = char16_t(digits[bytes[b] & 0xF]);
        if (HyphenAfter(b)) *out++ = u'-';
    }
    *out = 0;
    return buffer;
}

char16_t* kglNewUuidString(char16_t* buffer) {
    kglGuid guid = {};
    kglUuidCreate(&guid);
    return kglUuidToString(&guid, buffer);
}

kglGuid* kglUuidFromString(kglGuid* guid, const char16_t* text) {
    *guid = kglGuid{};
    if (!text) return guid;
    uint8_t bytes[16];
    const char16_t* in = text;
    for (int b = 0; b < 16; b++) {
        // A terminator before the end fails here as any other non-digit does.
        int hi = HexValue(*in++);
        int lo = hi < 0 ? -1 : HexValue(*in++);
        if (lo < 0 || (HyphenAfter(b) && *in++ != u'-')) return guid;
        bytes[b] = uint8_t(hi << 4 | lo);
    }
    if (*in != 0) return guid;
    *guid = FromTextOrder(bytes);
    return guid;
}
