// libFuzzer target of the DXF reader: any bytes, read as an ASCII or binary drawing into a
// model, neither crash, hang, leak nor grow without bound. Embedded solids go to a translator
// that refuses them, so their SAT files are written and deleted on the way.
#include <cstdint>
#include <string>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "core/kglFolders.h"

namespace {

int RefusingTranslator(const char16_t*, kglGroup*)
{
    return 0;
}

DxfTranslatorProc BindRefusingTranslator()
{
    return &RefusingTranslator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DxfBindTranslator = &BindRefusingTranslator;
    DxfTestImport import;
    kglEnvironment environment = kglGetEnvironment();
    environment.tempFolder.SetUtf8(import.folder.c_str());
    kglSetEnvironment(environment);
    import.options.solids3d = 1;
    // Enough for every block the corpus nests; a budget this small keeps each input quick.
    import.reader.nodeBudget = 20000;
    import.Import(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
