// What the combine, multi-combine and uncombine tools share: their menu group, the copy of
// appearance into a new object, and the information box shown when nothing is selected.
#pragma once

#include <cstdint>

class kglModelingServer;

inline constexpr uint32_t kglCombineGroupText = 8000;
inline constexpr uint32_t kglCombineSubgroupText = 9007;
// NODE_MSG_COPY_FROM flags that copy colour and material only.
inline constexpr uint32_t kglCopyAppearance = 2;

// The box with the tool's caption that says nothing is selected; it beeps.
void kglTellNothingSelected(kglModelingServer& server, int toolId);
