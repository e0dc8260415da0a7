// A stand-in for the solid translator Yarrik, for the tests of the Dxf plug-in's embedded
// solids: it appends the text of every file it is handed to the file named by the environment
// variable ORDALIS_YARRIK_RECORD, and answers success for a group.
#include <windows.h>

#include <cstdio>

class kglGroup;

extern "C" int CTImport(const char16_t* file, kglGroup* group)
{
    char record[MAX_PATH] = {};
    char path[MAX_PATH * 3] = {};
    if (!file || !group || !GetEnvironmentVariableA("ORDALIS_YARRIK_RECORD", record, MAX_PATH) ||
        !WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const WCHAR*>(file), -1, path, sizeof(path), nullptr, nullptr))
        return 0;
    std::FILE* in = std::fopen(path, "rb");
    std::FILE* out = std::fopen(record, "ab");
    char buffer[4096];
    size_t n = 0;
    while (in && out && (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        std::fwrite(buffer, 1, n, out);
    const bool ok = in && out;
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
    return ok;
}
