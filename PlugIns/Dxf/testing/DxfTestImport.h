// What the DXF reader's tests, fuzz target and benchmark share: drawings written as group pairs
// (ASCII with either line end, or binary), and a model with the host services handed over
// through the plug-in entry, into whose import group a drawing is read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PlugIns/Dxf/DxfReader.h"
#include "scene/kglWorld.h"

class kglLeaf;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglLKLD_PolyMesh;

using DxfPairs = std::vector<std::pair<int, std::string>>;

// The pairs as an ASCII file, each line ended by eol.
std::string DxfAscii(const DxfPairs& pairs, const char* eol = "\n");
// The pairs as a binary file of one-byte group codes (reals and 16-bit integers in binary
// where the codes ask), or of two-byte codes with the values of a 32-bit integer (90), a flag
// (290) and a binary chunk (310, given in hex) in binary too.
std::string DxfBinary(const DxfPairs& pairs, int codeBytes = 1);
// A file of one ENTITIES section holding the pairs, with its "EOF".
DxfPairs DxfEntities(const DxfPairs& entities);

class DxfTestImport {
public:
    DxfTestImport();
    ~DxfTestImport();
    DxfTestImport(const DxfTestImport&) = delete;
    DxfTestImport& operator=(const DxfTestImport&) = delete;

    // Reads the bytes (written to a file first) into a fresh import group; the reader's answer.
    int Import(const std::string& bytes);
    // Reads the file into a fresh import group; the reader's answer, -1 when it cannot be opened.
    int ImportFile(const std::string& path);

    // The n-th child of the import group (a leaf unless a block copy), null past the end.
    kglNode* Child(uint32_t n) const;
    kglLeaf* Leaf(uint32_t n) const;
    uint32_t ChildCount() const;
    // The data of a leaf: its first curve or surface description, its polygon mesh.
    static kglLKLD_NurbsCurveDesc* Curve(kglLeaf* leaf, uint32_t n = 0);
    static kglLKLD_NurbsSurfDesc* Surface(kglLeaf* leaf, uint32_t n = 0);
    static uint32_t DescCount(kglLeaf* leaf);
    static kglLKLD_PolyMesh* Mesh(kglLeaf* leaf);
    static int Kind(kglNode* leaf);
    static std::string Name(kglNode* node);
    // The name of the leaf's layer, "<none>" without one.
    static std::string LayerName(kglLeaf* leaf);

    kglWorld world;
    DxfReader reader;
    DxfImportOptions options;
    kglGroup* group = nullptr;
    std::string folder;
};
