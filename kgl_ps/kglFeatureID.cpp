// Feature id values, equality and order.
#include "kgl_ps/kglFeatureID.h"

#include <algorithm>

kglFeatureID::kglFeatureID(std::initializer_list<uint32_t> list)
{
    for (uint32_t v : list)
        values.Append(v);
}

void kglFeatureID::Append(const kglFeatureID& other)
{
    values.InsertN(values.GetCount(), other.GetItems(), other.GetCount());
}

bool kglFeatureID::operator==(const kglFeatureID& other) const
{
    // The counts are compared first, so std::equal never reads past the end of the shorter list.
    return GetCount() == other.GetCount() && std::equal(values.begin(), values.end(), other.values.begin());
}

bool kglFeatureID::operator<(const kglFeatureID& other) const
{
    // Lists compare value by value: {1,3} sorts after {1,2,5}, and {1,2} sorts before {1,2,3}.
    return std::lexicographical_compare(values.begin(), values.end(), other.values.begin(), other.values.end());
}
