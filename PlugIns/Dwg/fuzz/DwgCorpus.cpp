// Writes the DWG reader's fuzz corpus with the test writer: a drawing of each release, one cut
// short, one with counts no file can hold, and blocks that insert themselves. Run it with the
// corpus folder to write it again.
#include <cstdio>
#include <fstream>
#include <string>

#include "PlugIns/Dwg/testing/DwgTestWriter.h"

namespace {

void Save(const std::string& folder, const char* name, const std::string& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

std::string Sample(const char* version)
{
    DwgTestWriter w(version);
    w.AddBlockHeader("*Model_Space");
    DwgAddSampleEntities(w);
    return w.File();
}

// Entities whose counts ask for far more than the file holds.
std::string HostileCounts()
{
    DwgTestWriter w("AC1015");
    w.AddBlockHeader("*Model_Space");
    const uint64_t layer = w.AddLayer("0");
    w.AddEntity(77, {layer}, [](DwgBitWriter& b) {
        b.BS(0);
        b.BL(0x7FFFFFFF);
    });
    w.AddEntity(36, {layer}, [](DwgBitWriter& b) {
        b.BS(1);
        b.BS(3);
        b.Bits(0, 3);
        b.BD(0);
        b.BD(0);
        b.BL(0x7FFFFFF0);
        b.BL(0x7FFFFFF0);
        b.Bit(1);
    });
    w.AddPolymesh({layer}, 32767, 32767, 0, 0, {{0, 0, 0}});
    w.AddPolyface({layer}, 30000, 30000, {{13, {0, 0, 0}, 64}});
    w.AddEntity(19, {layer}, [](DwgBitWriter& b) {
        b.Bit(1);
        b.RD(0.0 / 0.0);
        b.DD(1, 1);
        b.RD(0);
        b.DD(1, 1);
        b.BT(0, 2000);
        b.BE(0, 0, 1, 2000);
    });
    return w.File();
}

std::string SelfInserting()
{
    DwgTestWriter w("AC1014");
    w.AddBlockHeader("*Model_Space");
    const uint64_t layer = w.AddLayer("0");
    const uint64_t a = w.PeekHandle();
    w.AddBlock("A", {}, [&](uint64_t owner) {
        w.AddInsert({layer, 256, owner}, a, {});
        w.AddInsert({layer, 256, owner}, a, {1, 0, 0});
        w.AddLine({layer, 256, owner}, {}, {1, 1, 1});
    });
    w.AddBlockHeader("*Model_Space");
    w.AddInsert({layer}, a, {});
    return w.File();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Save(folder, "release-13.dwg", Sample("AC1012"));
    Save(folder, "release-14.dwg", Sample("AC1014"));
    const std::string r2000 = Sample("AC1015");
    Save(folder, "release-2000.dwg", r2000);
    Save(folder, "truncated.dwg", r2000.substr(0, r2000.size() * 3 / 5));
    Save(folder, "hostile-counts.dwg", HostileCounts());
    Save(folder, "self-inserting.dwg", SelfInserting());
    return 0;
}
