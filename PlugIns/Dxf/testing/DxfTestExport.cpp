// A model exported through the Dxf plug-in's filter, and the pairs of what it wrote (see
// DxfTestExport.h).
#include "PlugIns/Dxf/testing/DxfTestExport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/kglPlugin.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglPluginHost.h"

DxfPairs DxfSplitPairs(const std::string& bytes)
{
    DxfPairs pairs;
    // Splits only at "\r\n" and takes lines two at a time, a code and then its value. A final line
    // without a line end, or a code line with no value after it, is dropped. std::atoi skips
    // leading blanks and ignores what follows the digits, so "  0\r\nLINE\r\n" gives {0, "LINE"};
    // a code line that is not a number gives code 0.
    size_t at = 0;
    auto next = [&](std::string* line) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            return false;
        *line = bytes.substr(at, end - at);
        // Skips the two bytes of the line end, so the next search starts on the following line.
        at = end + 2;
        return true;
    };
    std::string code, value;
    while (next(&code) && next(&value))
        pairs.emplace_back(std::atoi(code.c_str()), value);
    return pairs;
}

DxfPairs DxfSection(const DxfPairs& pairs, const std::string& name)
{
    // Starts at 1 so pairs[i - 1] exists. A name counts only when the pair before it has the value
    // "SECTION" (that pair's code is not checked), and the first match wins. A list of fewer than
    // two pairs gives {}.
    for (size_t i = 1; i < pairs.size(); i++) {
        if (pairs[i].first != 2 || pairs[i].second != name || pairs[i - 1].second != "SECTION")
            continue;
        DxfPairs section;
        // Copies the pairs after the name up to, but not including, the first 0/ENDSEC. If no
        // ENDSEC follows, it copies up to the end of the file.
        for (size_t k = i + 1; k < pairs.size() && !(pairs[k].first == 0 && pairs[k].second == "ENDSEC"); k++)
            section.push_back(pairs[k]);
        return section;
    }
    return {};
}

std::vector<std::string> DxfValues(const DxfPairs& pairs, int code)
{
    std::vector<std::string> values;
    for (const auto& [c, v] : pairs)
        if (c == code)
            values.push_back(v);
    return values;
}

std::vector<std::string> DxfKinds(const DxfPairs& pairs)
{
    return DxfValues(pairs, 0);
}

namespace {

// Points at the export that is running, and only while Export(path) calls the filter. RecordEvent
// is a plain function with no context, so it can reach the events only through this. Events
// outside an export find it null and are dropped.
DxfTestExport* recording = nullptr;

// Keeps only the first argument of each event and always answers 0.
int32_t RecordEvent(int32_t a, intptr_t, intptr_t)
{
    if (recording)
        recording->events.push_back(a);
    return 0;
}

}  // namespace

DxfTestExport::DxfTestExport()
{
    // The built-in leaf kernels are registered and the plug-in is attached with the host service
    // before any leaf or export needs them.
    kglInitBuiltInLeafKernels();
    kglPluginProc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&kglHostService), 0);
    const char* base = std::getenv("ORDALIS_TEST_TMP");
    // Uses ORDALIS_TEST_TMP when it is set and not empty, and the system temp folder otherwise.
    // mkdtemp then turns the XXXXXX into a unique, newly made directory.
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "dxf-export-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    // The trailing '/' lets file names be appended directly, as in folder + "model.dxf".
    folder += '/';
    world.SetCallback(RecordEvent);
}

DxfTestExport::~DxfTestExport()
{
    // Removes the folder together with every file exported into it.
    std::filesystem::remove_all(folder);
}

kglLeaf* DxfTestExport::AddLeaf(int kind)
{
    // kglNewLeafByKind may answer null; then nothing is added and null is returned.
    kglLeaf* leaf = kglNewLeafByKind(kind);
    if (leaf)
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
    return leaf;
}

kglLeaf* DxfTestExport::AddCurve(const std::vector<kglVector4>& points, int order, int closed)
{
    kglLeaf* leaf = AddLeaf(0);
    DxfAddCurve(leaf, points.data(), uint32_t(points.size()), nullptr, order, closed);
    return leaf;
}

kglLeaf* DxfTestExport::AddPolyMesh(const std::vector<kglVector4>& points, const std::vector<unsigned>& indices,
                                    const std::vector<unsigned>& sizes)
{
    kglLeaf* leaf = AddLeaf(8);
    kglFastMesh<kglVector4> p;
    kglFastMesh<unsigned> i, s;
    p.SetFrom(points.data(), uint32_t(points.size()));
    i.SetFrom(indices.data(), uint32_t(indices.size()));
    s.SetFrom(sizes.data(), uint32_t(sizes.size()));
    reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA))
        ->BuildFromPolygons(&p, &i, &s, nullptr, nullptr);
    return leaf;
}

kglLeaf* DxfTestExport::AddTriMesh(const std::vector<kglVector4>& points, const std::vector<int32_t>& corners)
{
    kglLeaf* leaf = AddLeaf(7);
    auto* mesh = reinterpret_cast<kglLKLD_TriMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    for (const kglVector4& p : points)
        mesh->GetVertices()->Append(p);
    // Only whole triples become triangles; one or two trailing corners are ignored. For example, 7
    // corners give 2 triangles.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        // The {} zeroes every field of the triangle that is not copied from the corners.
        kglLKLD_TriMesh_Triangle t{};
        std::copy_n(corners.begin() + long(i), 3, t.nVertIdx);
        mesh->GetTriangles()->Append(t);
    }
    return leaf;
}

kglLayer* DxfTestExport::AddLayer(const char* name, int hidden)
{
    auto* layer = new kglLayer;
    layer->name.SetUtf8(name);
    layer->hidden = hidden;
    world.AddLayer(layer);
    return layer;
}

int DxfTestExport::Export(const std::string& path)
{
    // Opened with create-always, so a file already at the path is replaced; -1 when it cannot be
    // opened.
    kglStream* stream = kglStreamOpen(kglUtf8ToUtf16(path).c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    if (!stream)
        return -1;
    events.clear();
    // Set only around the filter call, after events is cleared, so events holds just this export's
    // progress.
    recording = this;
    const auto answer =
        int(dxfExportFilter.Do(FF_OP_EXPORT, reinterpret_cast<uintptr_t>(&world), reinterpret_cast<uintptr_t>(stream)));
    recording = nullptr;
    // The filter's answer counts only when the stream also closes well; a failed close turns any
    // answer into 0.
    return kglStreamClose(stream) ? answer : 0;
}

std::string DxfTestExport::Export()
{
    const std::string path = folder + "model.dxf";
    // Only an answer of 1 counts as success; any other answer gives "".
    if (Export(path) != 1)
        return "";
    // Read back in binary so the "\r\n" line ends that DxfSplitPairs needs stay intact.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
