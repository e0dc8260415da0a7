// Embedded solids through the Dxf plug-in module under Wine, with a stand-in translator beside
// it: the translator is bound only when the solids are asked for, gets the decoded SAT text of
// releases before AC1018, and no SAT file is left behind. This test program is the host.
#include "UI/testing/wine_gtest.h"

#include <fstream>
#include <sstream>
#include <string>

#include "core/kglFolders.h"
#include "core/kglString.h"
#include "scene/kglFileFilter.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglPluginHost.h"
#include "scene/kglWorld.h"

// Last: its min and max macros would break the standard headers above.
#include <windows.h>

namespace {

void* HostResolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

std::string Env(const char* name)
{
    char value[MAX_PATH] = {};
    GetEnvironmentVariableA(name, value, MAX_PATH);
    return value;
}

std::string Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A SAT line as drawings store it: every printable byte mirrored.
std::string Encode(const std::string& sat)
{
    std::string out;
    for (char c : sat)
        out += c == ' ' ? ' ' : char(159 - static_cast<unsigned char>(c));
    return out;
}

std::string Drawing(const char* release)
{
    return std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + release +
           "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n3DSOLID\n8\n0\n1\n" + Encode("400 0 1 0") + "\n1\n" +
           Encode("body $-1 $1 $-1 $-1 #") + "\n0\nENDSEC\n0\nEOF\n";
}

// Unix paths as Wine's Z: drive sees them.
std::string Dos(const std::string& path) { return "Z:" + path; }

void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        CreateDirectoryA(Dos(path.substr(0, slash)).c_str(), nullptr);
    CreateDirectoryA(Dos(path).c_str(), nullptr);
}

bool AnySatLeft(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Dos(folder + "/*.sat").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

TEST(DxfSolids, TranslatorIsBoundWhenAskedAndGetsTheDecodedSolid)
{
    const std::string record = Env("ORDALIS_YARRIK_RECORD"), temp = Env("TMPDIR");
    MakeFolders(temp);
    ASSERT_FALSE(AnySatLeft(temp));
    DeleteFileA(Dos(record).c_str());
    const std::string config = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8();
    MakeFolders(config);
    const std::string settings = config + "DXF.ini";
    DeleteFileA(Dos(settings).c_str());

    kglInitBuiltInLeafKernels();
    const std::string module = "Z:" + Env("ORDALIS_DXF_SOLIDS_DIR") + "/Dxf.dll.so";
    HMODULE dxf = LoadLibraryA(module.c_str());
    ASSERT_NE(dxf, nullptr);
    auto proc = reinterpret_cast<kglPluginProcFn>(reinterpret_cast<void*>(GetProcAddress(dxf, "kglPluginProc")));
    ASSERT_NE(proc, nullptr);
    proc(-2, reinterpret_cast<intptr_t>(&HostResolver), 0);
    kglPluginList filters;
    proc(3, reinterpret_cast<intptr_t>(&filters), 0);
    ASSERT_EQ(filters.count, 2);
    auto* importer = static_cast<kglFileFilter*>(filters.items[1]);

    kglWorld world;
    world.loadFlags = 0x80;  // no dialog
    auto import = [&](const char* release) {
        const std::string file = temp + release + ".dxf";
        std::ofstream(file, std::ios::binary) << Drawing(release);
        kglString path;
        path.SetUtf8(file.c_str());
        return importer->Do(FF_OP_IMPORT, reinterpret_cast<uintptr_t>(world.GetRootGroup()),
                            reinterpret_cast<uintptr_t>(path.GetBuffer()));
    };

    // Solids are off unless "DXF.ini" turns them on: the translator is never loaded.
    EXPECT_EQ(import("AC1015"), 1u);
    EXPECT_EQ(GetModuleHandleW(L"Yarrik.dll"), nullptr);
    EXPECT_EQ(GetFileAttributesA(Dos(record).c_str()), INVALID_FILE_ATTRIBUTES);

    std::ofstream(settings, std::ios::binary) << "[ImportDXF]\r\nEntity=11111111111111\r\n";
    EXPECT_EQ(import("AC1015"), 1u);
    EXPECT_NE(GetModuleHandleW(L"Yarrik.dll"), nullptr);
    EXPECT_EQ(Read(record), "400 0 1 0\nbody $-1 $1 $-1 $-1 #\n");
    EXPECT_FALSE(AnySatLeft(temp));
    auto* group = reinterpret_cast<kglNode*>(
        world.GetRootGroup()->Send(NODE_MSG_GET_CHILD, world.GetRootGroup()->Send(NODE_MSG_CHILD_COUNT) - 1));
    ASSERT_EQ(group->Send(NODE_MSG_CHILD_COUNT), 1);
    auto* solid = reinterpret_cast<kglNode*>(group->Send(NODE_MSG_GET_CHILD, 0));
    EXPECT_EQ(reinterpret_cast<kglString*>(solid->Send(NODE_MSG_GET_NAME))->ToUtf8(), "3DModelerData");

    // From AC1018 on the solids are no SAT text: skipped.
    EXPECT_EQ(import("AC1018"), 1u);
    EXPECT_EQ(Read(record), "400 0 1 0\nbody $-1 $1 $-1 $-1 #\n");
    EXPECT_FALSE(AnySatLeft(temp));
    DeleteFileA(Dos(settings).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
