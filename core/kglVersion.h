// The version word (year - 2000, minor, release letter, build) and its texts. The word 0 stands
// for this program, 2014 build 3969.
#pragma once

#include <cstdint>

constexpr uint32_t KGL_VERSION_WORD = 0x0E000F81u;

int kglVersionYear(uint32_t word);
int kglVersionFullYear(uint32_t word);
int kglVersionMinor(uint32_t word);
int kglVersionLetter(uint32_t word);
int kglVersionBuild(uint32_t word);
// Mode 0 "2014.1b", 1 "2014.1b.176", 2 "2014.1b build 176"; in one buffer that the next call
// overwrites; empty for other modes.
const char16_t* kglFormatVersion(int mode, uint32_t word);
