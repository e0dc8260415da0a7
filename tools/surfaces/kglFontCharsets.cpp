// Character sets of code pages and font signatures, and their names in the script list.
#include "tools/surfaces/kglFontCharsets.h"

#include <algorithm>
#include <iterator>

#include "core/kglStringList.h"
#include "scene/kglTextTable.h"

namespace {

// Searched linearly in kglCharsetFromCodePage; a page absent from the table yields 0.
struct CodePageSet {
    uint16_t codePage;
    uint8_t charset;
};
const CodePageSet codePageSets[] = {
    {708, 178}, {709, 178}, {710, 178},  {720, 178},  {864, 178},  {1256, 178}, {737, 161}, {869, 161},
    {1253, 161}, {775, 186}, {1257, 186}, {852, 238}, {1250, 238}, {855, 204}, {866, 204},  {1251, 204},
    {857, 162}, {1026, 162}, {1254, 162}, {862, 177}, {1255, 177}, {874, 222}, {932, 128},  {936, 134},
    {949, 129}, {950, 136},  {1258, 163}, {1361, 130}};

// The character set behind each bit of a font's first code-page word; 0xFF: the bit names none.
constexpr uint8_t kNone = 0xFF;
const uint8_t signatureSets[32] = {0,     238,   204,   161,   162,   177,   178,   186,   163,   kNone, kNone,
                                   kNone, kNone, kNone, kNone, kNone, 222,   128,   134,   129,   136,   130,
                                   kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 2};

// Maps a character-set code to the text-table string that kglLoadString turns into its display
// name.
struct SetName {
    uint8_t charset;
    uint16_t text;
};
const SetName setNames[] = {{0, 20451},   {2, 20452},   {128, 20453}, {129, 20454}, {130, 20457}, {134, 20455},
                            {136, 20456}, {161, 20460}, {162, 20461}, {163, 20462}, {177, 20458}, {178, 20459},
                            {186, 20466}, {204, 20465}, {222, 20463}, {238, 20464}};

}  // namespace

uint8_t kglCharsetFromCodePage(uint32_t codePage)
{
    for (const CodePageSet& entry : codePageSets)
        if (entry.codePage == codePage)
            return entry.charset;
    return 0;
}

// Codes is appended to without being cleared, so several fonts can be collected before duplicates
// are removed.
void kglCollectFontCharsets(uint32_t codePageBits, bool outline, uint8_t ownCharset, kglFastMesh<unsigned char>& codes)
{
    if (!outline) {
        codes.Append(ownCharset);
        return;
    }
    // Bits are scanned from low to high, so codes come out in bit order.
    for (uint32_t bit = 0; bit < 32; bit++)
        if ((codePageBits >> bit & 1) && signatureSets[bit] != kNone)
            codes.Append(signatureSets[bit]);
}

void kglRemoveDuplicateBytes(kglFastMesh<unsigned char>& bytes)
{
    // The first kept bytes hold the distinct values in first-seen order. For example, 0,204,0,2
    // becomes 0,204,2 with count 3.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < bytes.GetCount(); i++)
        if (std::find(bytes.begin(), bytes.begin() + kept, bytes[i]) == bytes.begin() + kept)
            bytes[kept++] = bytes[i];
    bytes.SetCount(kept, 0);
}

int kglFillScriptList(kglStringList& list, kglFastMesh<unsigned char>& codes, uint8_t current)
{
    list.Clear();
    int selected = -1;
    uint32_t kept = 0;
    // Codes is compacted in step with the list. kept counts the codes whose names entered the
    // list, and the count check drops a code whose Insert reported success but added no entry. For
    // example, codes {0, 7, 204} with current 204, where 7 has no name, become {0, 204} with 1
    // selected.
    for (uint32_t i = 0; i < codes.GetCount(); i++) {
        const unsigned char code = codes[i];
        const auto name = std::find_if(std::begin(setNames), std::end(setNames),
                                       [code](const SetName& entry) { return entry.charset == code; });
        if (name == std::end(setNames) || !list.Insert(kglLoadString(name->text), list.GetCount()) ||
            list.GetCount() == kept)
            continue;
        codes[kept++] = code;
        // Only the first occurrence of the current set is selected.
        if (code == current && selected < 0) {
            selected = int(kept) - 1;
            list.SetSelected(uint32_t(selected), 1);
        }
    }
    codes.SetCount(kept, 0);
    return selected;
}
