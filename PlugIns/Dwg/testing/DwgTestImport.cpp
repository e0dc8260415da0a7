// A model to read drawings into (see DwgTestImport.h).
#include "PlugIns/Dwg/testing/DwgTestImport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PlugIns/kglPlugin.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglPluginHost.h"

DwgTestImport::DwgTestImport()
{
    kglInitBuiltInLeafKernels();
    // Attaches the plug-in, passing the host service's address, before anything is read.
    kglPluginProc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&kglHostService), 0);
    const char* base = std::getenv("ORDALIS_TEST_TMP");
    // An unset or empty test temp variable falls back to the system temp folder.
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "dwg-XXXXXX").string();
    // mkdtemp replaces the six X's with a unique name and creates the folder. The slash added next
    // lets Write append a file name directly.
    folder = mkdtemp(pattern.data());
    folder += '/';
    // The reader keeps a pointer to this object's options member.
    reader.options = &options;
}

DwgTestImport::~DwgTestImport()
{
    if (stream)
        kglStreamClose(stream);
    // Removes the folder along with every drawing written into it.
    std::filesystem::remove_all(folder);
}

std::string DwgTestImport::Write(const std::string& bytes) const
{
    // Every call writes the same file name, so each write replaces the drawing before it.
    const std::string path = folder + "drawing.dwg";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void DwgTestImport::Attach(const std::string& bytes)
{
    // The stream stays open after Attach so the reader can keep reading fields from it. The
    // previous stream is closed here, and the last one by the destructor.
    if (stream)
        kglStreamClose(stream);
    stream = kglStreamOpen(kglUtf8ToUtf16(Write(bytes)).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                           KGL_FILE_SHARE_READ, 0);
    reader.Attach(stream);
}

int DwgTestImport::Import(const std::string& bytes)
{
    return ImportFile(Write(bytes));
}

int DwgTestImport::ImportFile(const std::string& path)
{
    kglStream* file = kglStreamOpen(kglUtf8ToUtf16(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                    KGL_FILE_SHARE_READ, 0);
    if (!file)
        return -1;
    reader.Attach(file);
    // Each import makes a new group under the root, so earlier imports stay in the world while
    // group names only the latest.
    group = kglNewGroup();
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, group);
    reader.SetTarget(&world, group);
    const int result = reader.Import();
    kglStreamClose(file);
    return result;
}

uint32_t DwgTestImport::ChildCount() const
{
    return group ? uint32_t(group->GetChildCount()) : 0;
}

kglNode* DwgTestImport::Child(uint32_t n) const
{
    // ChildCount is 0 without a group, so this also answers null before any import.
    return n < ChildCount() ? group->GetChild(n) : nullptr;
}

kglLeaf* DwgTestImport::Leaf(uint32_t n) const
{
    kglNode* node = Child(n);
    return node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
}

kglLayer* DwgTestImport::Layer(const char* name)
{
    // Answers the first layer whose UTF-8 name matches exactly.
    for (int i = 0; i < world.GetLayerCount(); i++)
        if (world.GetLayer(uint32_t(i))->name.ToUtf8() == name)
            return world.GetLayer(uint32_t(i));
    return nullptr;
}
