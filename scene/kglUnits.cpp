// The table of fixed length units.
#include "scene/kglUnits.h"

namespace {
struct UnitEntry
{
    const char16_t* name;
    double factor;
};

const UnitEntry units[] = {
    {u"m", 1.0},     {u"in", 0.0254},   {u"mm", 0.001}, {u"ft", 0.3048},  {u"mi", 1609.344},
    {u"km", 1000.0}, {u"mil", 2.54e-5}, {u"um", 1e-6},  {u"cm", 0.01},    {u"uin", 2.54e-8},
};

const UnitEntry* Find(int32_t unit)
{
    // Indices outside 1 to 10, UNIT_CURRENT and UNIT_CUSTOM among them, give null, which the
    // callers below turn into factor 1.0 and name "". For example, UNIT_FOOT (4) maps to units[3],
    // which is 0.3048 metres.
    return unit >= UNIT_METRE && unit <= UNIT_MICROINCH ? &units[unit - UNIT_METRE] : nullptr;
}
}  // namespace

double kglUnitFactor(int32_t unit)
{
    const UnitEntry* e = Find(unit);
    return e ? e->factor : 1.0;
}

const char16_t* kglUnitName(int32_t unit)
{
    const UnitEntry* e = Find(unit);
    return e ? e->name : u"";
}
