// Length units of the document: a unit index names a unit and its factor, in metres per unit.
#pragma once

#include <cstdint>

enum kglUnit : int32_t
{
    UNIT_CURRENT = -1,  // the document's own unit, where an operation takes one
    UNIT_CUSTOM = 0,    // named and scaled by the document
    UNIT_METRE = 1,
    UNIT_INCH = 2,
    UNIT_MILLIMETRE = 3,
    UNIT_FOOT = 4,
    UNIT_MILE = 5,
    UNIT_KILOMETRE = 6,
    UNIT_MIL = 7,
    UNIT_MICROMETRE = 8,
    UNIT_CENTIMETRE = 9,
    UNIT_MICROINCH = 10,
};

// Metres per unit of the fixed units 1 to 10; 1.0 for any other index.
double kglUnitFactor(int32_t unit);
// The short name of the fixed units 1 to 10; "" for any other index.
const char16_t* kglUnitName(int32_t unit);
