// Drawings written as group pairs and a model to read them into (see DxfTestImport.h).
#include "PlugIns/Dxf/testing/DxfTestImport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PlugIns/kglPlugin.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglPluginHost.h"

std::string DxfAscii(const DxfPairs& pairs, const char* eol)
{
    // Writes each code as plain digits and each value unchanged, both followed by eol. For
    // example, {0, "LINE"} with "\r\n" gives "0\r\nLINE\r\n".
    std::string out;
    for (const auto& [code, value] : pairs)
        out += std::to_string(code) + eol + value + eol;
    return out;
}

namespace {

bool IsReal(int code)
{
    // The codes whose values DxfBinary writes as 8-byte doubles.
    return (code >= 10 && code <= 59) || code == 210 || code == 220 || code == 230;
}

}  // namespace

std::string DxfBinary(const DxfPairs& pairs, int codeBytes)
{
    // The sentinel's 21 characters are taken by count, and its closing NUL is appended apart,
    // making 22 bytes before the first pair.
    std::string out("AutoCAD Binary DXF\r\n\x1a", 21);
    out += '\0';
    // Writes the lowest byte first, keeping only `bytes` bytes, so wider values are cut off. For
    // example, little(300, 2) writes 0x2C then 0x01.
    auto little = [&](int64_t n, int bytes) {
        for (int i = 0; i < bytes; i++)
            out += char((n >> (8 * i)) & 0xFF);
    };
    for (const auto& [code, value] : pairs) {
        little(code, codeBytes);
        if (IsReal(code)) {
            // strtod gives 0.0 for a value it cannot parse. memcpy then writes the double's bytes
            // in the host's own order.
            double d = std::strtod(value.c_str(), nullptr);
            char bytes[8];
            std::memcpy(bytes, &d, 8);
            out.append(bytes, 8);
        } else if (code >= 60 && code <= 89) {
            little(std::atoi(value.c_str()), 2);
        } else if (codeBytes == 2 && code == 90) {
            little(std::atoll(value.c_str()), 4);
        } else if (codeBytes == 2 && code == 290) {
            little(std::atoi(value.c_str()), 1);
        } else if (codeBytes == 2 && code == 310) {
            // The length is one byte, half the count of hex digits; an odd last digit is skipped
            // by the loop, and a non-hex pair makes std::stoi throw. For example, "0A1B" gives
            // length 2, then 0x0A and 0x1B.
            little(int64_t(value.size() / 2), 1);
            for (size_t i = 0; i + 1 < value.size(); i += 2)
                out += char(std::stoi(value.substr(i, 2), nullptr, 16));
        } else {
            // Any other value is written as text ended by a NUL.
            out += value;
            out += '\0';
        }
    }
    return out;
}

DxfPairs DxfEntities(const DxfPairs& entities)
{
    // Only an ENTITIES section is made: no HEADER, no BLOCKS.
    DxfPairs pairs{{0, "SECTION"}, {2, "ENTITIES"}};
    pairs.insert(pairs.end(), entities.begin(), entities.end());
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return pairs;
}

DxfTestImport::DxfTestImport()
{
    kglInitBuiltInLeafKernels();
    kglPluginProc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&kglHostService), 0);
    const char* base = std::getenv("ORDALIS_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "dxf-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    folder += '/';
    // The reader is pointed at this object's own options, so settings changed after construction
    // (as the fuzz target does) reach the reader. Copying is deleted, which keeps this pointer
    // aimed at the right object.
    reader.options = &options;
}

DxfTestImport::~DxfTestImport()
{
    std::filesystem::remove_all(folder);
}

int DxfTestImport::Import(const std::string& bytes)
{
    std::string path = folder + "drawing.dxf";
    // Every call overwrites the same "drawing.dxf". The temporary stream is closed, and so
    // flushed, before ImportFile opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return ImportFile(path);
}

int DxfTestImport::ImportFile(const std::string& path)
{
    kglStream* stream = kglStreamOpen(kglUtf8ToUtf16(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, 0);
    // On -1 no group is made, and group keeps whatever it held before.
    if (!stream)
        return -1;
    reader.Open(stream);
    // Each import gets its own new group under the root. Groups from earlier imports stay in the
    // world, but group, and so Child, Leaf and ChildCount, see only the latest one.
    group = kglNewGroup();
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, group);
    reader.world = &world;
    reader.targetGroup = group;
    int result = reader.Run();
    kglStreamClose(stream);
    return result;
}

kglNode* DxfTestImport::Child(uint32_t n) const
{
    // ChildCount is 0 before any import, so this answers null then.
    return n < ChildCount() ? group->GetChild(n) : nullptr;
}

kglLeaf* DxfTestImport::Leaf(uint32_t n) const
{
    kglNode* node = Child(n);
    // A group child (a block copy) gives null here.
    return node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
}

uint32_t DxfTestImport::ChildCount() const
{
    return group ? uint32_t(group->GetChildCount()) : 0;
}

kglLKLD_NurbsCurveDesc* DxfTestImport::Curve(kglLeaf* leaf, uint32_t n)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    // Null when the leaf has no data or n is past its descriptions.
    return data && n < data->GetList()->GetCount() ? data->GetDesc(int(n)) : nullptr;
}

kglLKLD_NurbsSurfDesc* DxfTestImport::Surface(kglLeaf* leaf, uint32_t n)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    return data && n < data->GetList()->GetCount() ? (*data->GetList())[n] : nullptr;
}

uint32_t DxfTestImport::DescCount(kglLeaf* leaf)
{
    // Kind 0 is read as a list of curves, and every other kind as a list of surfaces.
    if (Kind(leaf) == 0)
        return reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA))->GetList()->GetCount();
    return reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA))->GetList()->GetCount();
}

kglLKLD_PolyMesh* DxfTestImport::Mesh(kglLeaf* leaf)
{
    return reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

int DxfTestImport::Kind(kglNode* leaf)
{
    // The kind is the int32 that the node answers NODE_MSG_KIND_PTR with.
    return *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
}

std::string DxfTestImport::Name(kglNode* node)
{
    return reinterpret_cast<kglString*>(node->Send(NODE_MSG_GET_NAME))->ToUtf8();
}

std::string DxfTestImport::LayerName(kglLeaf* leaf)
{
    kglLayer* layer = *leaf->GetLayerPtr();
    return layer ? layer->name.ToUtf8() : "<none>";
}
