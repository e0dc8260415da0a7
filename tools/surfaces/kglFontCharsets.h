// The character sets (scripts) a font offers: the Windows character-set code of a code page,
// the codes a font's code-page signature names, and the script list the text tool shows.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglStringList;

// The character set of a Windows code page; 0 (ANSI) for any page without one of its own.
uint8_t kglCharsetFromCodePage(uint32_t codePage);

// Appends the character sets of a font: for an outline font one per set bit of the first
// code-page word of its signature, else its own character set.
void kglCollectFontCharsets(uint32_t codePageBits, bool outline, uint8_t ownCharset, kglFastMesh<unsigned char>& codes);

// Drops every byte that occurred before, keeping the first of each.
void kglRemoveDuplicateBytes(kglFastMesh<unsigned char>& bytes);

// The list becomes the names of the codes' character sets with the entry of the current set
// selected; codes without a name (or whose name cannot be stored) leave the code list, so that
// entry k of the list is code k. Answers the selected entry, -1 when the current set is absent.
int kglFillScriptList(kglStringList& list, kglFastMesh<unsigned char>& codes, uint8_t current);
