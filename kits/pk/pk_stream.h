// Inside the kernel: the versioned stream that transmits parts, in a binary and a text form of
// the same records. A part is its shape in the engine's own form followed by the attributes of
// the body and its topology, addressed by sub-shape index. Version 1 (shapes only, binary) is
// read for ever: model files embed it.
#pragma once

#include <string>
#include <vector>

#include "kits/pk/pk.h"

namespace pk {

enum class StreamForm { binary, text };

// The stream of the bodies; false when the engine cannot write a shape.
bool EncodeParts(int n, const PK_PART_t* parts, StreamForm form, std::string& stream);
// New bodies from a stream, with their attributes; false, with nothing made, for a stream this
// kernel did not write or a damaged one. Every count is checked against the bytes that remain
// before anything is allocated for it.
bool DecodeParts(const std::string& stream, std::vector<PK_PART_t>& parts);
// The received parts handed to a caller: *parts from PK_MEMORY_alloc, or the named call's error
// (PK_ERROR_bad_stream for a stream DecodeParts refuses).
PK_ERROR_code_t ReceiveParts(const char* call, const std::string& stream, int* n_parts, PK_PART_t** parts);

}  // namespace pk
