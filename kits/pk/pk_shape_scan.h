// Inside the kernel: the scan a shape in the engine's text or binary form passes before the
// engine reads it.
#pragma once

#include <string>

#include "kits/pk/pk_stream.h"

namespace pk {

// True when the engine can read the shape without running past a buffer, allocating more than
// the bytes can fill, following a reference to nothing, or building geometry on a missing basis:
// every section word and count, every curve and surface (built here as the engine would build
// it, nested at most a few levels), every location and every shape record is checked, and
// sub-shapes may nest and be shared only as far as the size of the bytes allows (the engine
// builds, walks and frees shapes recursively), in the forms this kernel writes (text version 3,
// binary version 4).
bool ScanShape(const std::string& bytes, StreamForm form);

}  // namespace pk
