// Test-only: a body written to a STEP file and read back by the engine's own translator, for
// the tests that show our bodies survive the trip to other programs.
#pragma once

#include "kits/pk/pk.h"

namespace pk_testing {

// The body through the STEP file at path, as a new body; 0 when a step fails.
PK_BODY_t StepRoundTrip(PK_BODY_t body, const char* path);

}  // namespace pk_testing
