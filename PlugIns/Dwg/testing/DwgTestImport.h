// What the DWG reader's tests, fuzz target and benchmark share: a model with the host services
// handed over through the plug-in entry, into whose import group a drawing is read.
#pragma once

#include <string>

#include "PlugIns/Dwg/DwgReader.h"
#include "scene/kglWorld.h"

class kglLayer;
class kglLeaf;
class kglNode;

class DwgTestImport {
public:
    DwgTestImport();
    ~DwgTestImport();
    DwgTestImport(const DwgTestImport&) = delete;
    DwgTestImport& operator=(const DwgTestImport&) = delete;

    // Reads the bytes (written to a file first) into a fresh import group; the reader's answer.
    int Import(const std::string& bytes);
    // Reads the file into a fresh import group; the reader's answer, -1 when it cannot be opened.
    int ImportFile(const std::string& path);
    // Attaches the bytes as the reader's file, for reading fields straight from it.
    void Attach(const std::string& bytes);
    uint32_t ChildCount() const;
    // The n-th child of the import group, and it as a leaf; null past the end (or for a group).
    kglNode* Child(uint32_t n) const;
    kglLeaf* Leaf(uint32_t n) const;
    // The layer of the world with that name, or null.
    kglLayer* Layer(const char* name);

    kglWorld world;
    DwgReader reader;
    DwgImportOptions options;
    kglGroup* group = nullptr;
    std::string folder;

private:
    // Writes the bytes as the drawing's file and answers its path.
    std::string Write(const std::string& bytes) const;
    kglStream* stream = nullptr;
};
