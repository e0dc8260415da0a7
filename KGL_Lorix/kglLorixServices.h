// The thirteen service states of one view with their push and pop stacks: the bookkeeping
// behind the service operations, kept apart from OpenGL so that the recording display object
// tracks services by the same rules.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"

// Index of the lowest set bit of a service mask, or -1 when that bit names no service.
int kglLX_LowestService(uint32_t mask);

class kglLX_Services
{
public:
    static constexpr unsigned StackSize = 256;

    kglLX_Services();

    uint32_t State(unsigned service) const { return states[service]; }
    void SetState(unsigned service, uint32_t on) { states[service] = on; }
    // Bit i set when service i is on.
    uint32_t Mask() const;

    // A push onto a full stack stores nothing; a pop from an empty one answers 0 (off).
    void Push(unsigned service);
    uint32_t Pop(unsigned service);
    void PushMask();
    // False (mask untouched) when the mask stack is empty.
    bool PopMask(uint32_t& mask);

private:
    uint32_t states[kglLX_ServiceCount];
    uint8_t stacks[kglLX_ServiceCount][StackSize];
    uint32_t depths[kglLX_ServiceCount] = {};
    uint32_t maskStack[StackSize];
    uint32_t maskDepth = 0;
};
