// The reset of the texture mapping record.
#include "render/kglRend_TexMapInfo.h"

void kglRend_TexMapInfo::Reset()
{
    *this = kglRend_TexMapInfo{};
}
