// libFuzzer target of the DWG reader: any bytes, read as a drawing into a model, neither crash,
// hang, leak nor grow without bound.
#include <cstdint>
#include <string>

#include "PlugIns/Dwg/testing/DwgTestImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DwgTestImport import;
    // Enough for every block the corpus nests; a budget this small keeps each input quick.
    import.reader.nodeBudget = 20000;
    import.Import(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
