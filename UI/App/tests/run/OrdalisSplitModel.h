// The split run tests' model, written with the leaf kinds themselves in a unit of its own: the
// geometry kits' headers and windows.h do not go together.
#pragma once

// One surface object holding flat unit patches ten units apart, saved at the Unix path; false
// when it could not be made or written.
bool OrdalisWritePatchModel(const char* unixPath, int patches);
