// Service states and stacks of a view.
#include "KGL_Lorix/kglLorixServices.h"

#include <bit>

int kglLX_LowestService(uint32_t mask)
{
    if (mask == 0)
        return -1;
    int bit = std::countr_zero(mask);
    return bit < int(kglLX_ServiceCount) ? bit : -1;
}

// A new view writes depth and may use per-pixel lighting; everything else starts off.
kglLX_Services::kglLX_Services() : states{}
{
    states[0] = 1;
    states[12] = 1;
}

uint32_t kglLX_Services::Mask() const
{
    uint32_t mask = 0;
    for (unsigned i = 0; i < kglLX_ServiceCount; ++i)
        if (states[i])
            mask |= 1u << i;
    return mask;
}

void kglLX_Services::Push(unsigned service)
{
    if (depths[service] < StackSize)
        stacks[service][depths[service]++] = uint8_t(states[service]);
}

uint32_t kglLX_Services::Pop(unsigned service)
{
    return depths[service] ? stacks[service][--depths[service]] : 0;
}

void kglLX_Services::PushMask()
{
    if (maskDepth < StackSize)
        maskStack[maskDepth++] = Mask();
}

bool kglLX_Services::PopMask(uint32_t& mask)
{
    if (maskDepth == 0)
        return false;
    mask = maskStack[--maskDepth];
    return true;
}
