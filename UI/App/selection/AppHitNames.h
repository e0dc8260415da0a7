// The name a handle hit shows in the hover tip and the hit chooser.
#pragma once

#include "core/kglString.h"

class kglHitRecord;

// The tool's own text for the hit's names, else the parameter's label followed by " #" and the
// item number for a multi-value parameter, or by a blank and the item's text for a list.
kglString AppHandleName(const kglHitRecord& hit);
