// What the DXF writer's tests and benchmark share: a model of leaves built in place, its export
// through the plug-in's filter into bytes, and those bytes split back into pairs.
#pragma once

#include <string>
#include <vector>

#include "PlugIns/Dxf/testing/DxfTestImport.h"

class kglLeaf;

// The file's pairs: the code line trimmed, the value line as it stands.
DxfPairs DxfSplitPairs(const std::string& bytes);
// The pairs of one section of the file (from its name to its ENDSEC), empty when missing.
DxfPairs DxfSection(const DxfPairs& pairs, const std::string& name);
// The values of a code in the pairs, in order.
std::vector<std::string> DxfValues(const DxfPairs& pairs, int code);
// The entity kinds (values of code 0) of the pairs, in order.
std::vector<std::string> DxfKinds(const DxfPairs& pairs);

// A world with the host's services handed over, into which leaves are put and which is then
// exported as the filter does it.
class DxfTestExport {
public:
    DxfTestExport();
    ~DxfTestExport();
    DxfTestExport(const DxfTestExport&) = delete;
    DxfTestExport& operator=(const DxfTestExport&) = delete;

    // Leaves added to the root group (null layer); each answers the leaf.
    kglLeaf* AddLeaf(int kind);
    kglLeaf* AddCurve(const std::vector<kglVector4>& points, int order, int closed);
    kglLeaf* AddPolyMesh(const std::vector<kglVector4>& points, const std::vector<unsigned>& indices,
                         const std::vector<unsigned>& sizes);
    // Every three indices one triangle.
    kglLeaf* AddTriMesh(const std::vector<kglVector4>& points, const std::vector<int32_t>& corners);
    kglLayer* AddLayer(const char* name, int hidden = 0);

    // Exports the world to the file (through E_DXF code 0); the filter's answer.
    int Export(const std::string& path);
    // Exports into the folder's "model.dxf" and answers its bytes ("" when the export failed).
    std::string Export();

    kglWorld world;
    std::string folder;
    // Progress events the world passed on during the last export.
    std::vector<int> events;
};
