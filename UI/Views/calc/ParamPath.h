// File names chosen for a file parameter: kept relative to the parameter's folder when they lie
// inside it.
#pragma once

// The part of path after folder when path begins with it (letters compared without case), else
// the whole path; a null or empty folder keeps every path whole.
const char16_t* ParamPathUnderFolder(const char16_t* path, const char16_t* folder);
