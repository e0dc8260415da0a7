// Tool parameter records: defaults, clamping, copying values between records, and the arrays
// plug-in tools allocate and walk.
#include "scene/kglMTParameter.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/kglString.h"
#include "core/kglVector.h"
#include "scene/kglModelingTool.h"

// Sets every field: no bound enabled, both values null, precision 3, steps 0.1 and 1.0, 8 visible
// rows, and reserved[3] = 1 with the other reserved slots 0.
void kglMTParameter::Init()
{
    label = nullptr;
    prompt = nullptr;
    flags = 0;
    promptSource = -1;
    type = MTP_POINT;
    isArray = 0;
    upperOn = lowerOn = 0;
    altUpperOn = altLowerOn = 0;
    upper = lower = 0.0;
    upperInt = lowerInt = 0;
    smallStep = 0.1;
    largeStep = 1.0;
    filters = nullptr;
    filterCount = 0;
    pointListOption = 0;
    itemTexts = nullptr;
    itemIndents = nullptr;
    itemCount = 0;
    currentIndex = 0;
    altUpper = altLower = 0.0;
    altUpperInt = altLowerInt = 0;
    listInputActive = 0;
    inputActive = 0;
    fileFilter = nullptr;
    initialFolder = nullptr;
    value = nullptr;
    precision = 3;
    reserved[0] = reserved[1] = reserved[2] = 0.0;
    reserved[3] = 1.0;
    indent = 0;
    visibleRows = 8;
    itemHeight = 0;
    singleChoice = 0;
}

// Both clamps answer 1 when either step moved the value, even when crossed bounds bring it back.
int kglMTParameter::ClampInt()
{
    if (!value)
        return 0;
    // value is read as one int32, so this clamp suits only parameters whose value holds an int. An
    // alternate bound replaces the primary one only when that side's main flag is also on. For
    // example, with lower 0 and upper 10, v = -3 becomes 0 and the answer is 1.
    int32_t& v = *static_cast<int32_t*>(value);
    int changed = 0;
    if (lowerOn) {
        int32_t bound = altLowerOn ? altLowerInt : lowerInt;
        if (v < bound)
            v = bound, changed = 1;
    }
    if (upperOn) {
        int32_t bound = altUpperOn ? altUpperInt : upperInt;
        if (v > bound)
            v = bound, changed = 1;
    }
    return changed;
}

int kglMTParameter::ClampDouble()
{
    if (!value)
        return 0;
    double& v = *static_cast<double*>(value);
    int changed = 0;
    // A NaN lies outside every range, so it takes an enabled bound instead of slipping past
    // both comparisons.
    if (lowerOn) {
        // The same choice of bound as ClampInt, applied to one double.
        double bound = altLowerOn ? altLower : lower;
        if (v < bound || std::isnan(v))
            v = bound, changed = 1;
    }
    if (upperOn) {
        double bound = altUpperOn ? altUpper : upper;
        if (v > bound || std::isnan(v))
            v = bound, changed = 1;
    }
    return changed;
}

// The value of a list parameter as the array its type keeps.
template <class T>
static int AssignList(void* dst, const void* src)
{
    // The whole array is replaced through kglFastMesh::Assign, and its answer is passed back.
    return static_cast<kglFastMesh<T>*>(dst)->Assign(*static_cast<const kglFastMesh<T>*>(src));
}

template <class T>
static int CopyOne(void* dst, const void* src)
{
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
    return 1;
}

int kglMTParameter::CopyValue(const kglMTParameter& other)
{
    if (&other == this)
        return 1;
    // Records of different types never copy and answer 0.
    if (other.type != type)
        return 0;
    // Types that hold no value of their own copy nothing and succeed.
    bool copies = isArray ? (type == MTP_POINT || type == MTP_DOUBLE || type == MTP_INT)
                          : (type <= MTP_CHOICE && type != MTP_OBJECT) || type == MTP_STRING || type == MTP_FILE;
    if (!copies)
        return 1;
    // A copyable type needs storage on both sides; a null value on either side fails.
    if (!value || !other.value)
        return 0;
    if (isArray) {
        switch (type) {
        case MTP_POINT:
            return AssignList<kglVector4>(value, other.value);
        case MTP_DOUBLE:
            return AssignList<double>(value, other.value);
        default:
            // Only MTP_INT reaches this branch, because the array types that copy are limited to
            // point, double and int.
            return AssignList<int32_t>(value, other.value);
        }
    }
    switch (type) {
    case MTP_POINT:
        return CopyOne<kglVector4>(value, other.value);
    case MTP_DOUBLE_INPUT:
    case MTP_DOUBLE:
        return CopyOne<double>(value, other.value);
    case MTP_INT:
        return CopyOne<int32_t>(value, other.value);
    case MTP_FLAGS:
    case MTP_CHOICE:
        // Flags and choices hold itemCount int32 entries each. Counts that differ, say 3 and 4,
        // answer 0 and copy nothing.
        if (itemCount != other.itemCount)
            return 0;
        for (int32_t i = 0; i < itemCount; i++)
            static_cast<int32_t*>(value)[i] = static_cast<const int32_t*>(other.value)[i];
        return 1;
    default:
        // The remaining copyable scalar types, string and file among them, are kept as a
        // kglString.
        return static_cast<kglString*>(value)->Copy(*static_cast<const kglString*>(other.value));
    }
}

kglMTParameter* kglNewParameterArray(uint32_t n)
{
    // The product is taken in 64 bits so a large n cannot wrap around. Blocks larger than
    // UINT32_MAX bytes are refused.
    uint64_t bytes = uint64_t(n) * sizeof(kglMTParameter);
    if (bytes > UINT32_MAX)
        return nullptr;
    // n = 0 still allocates one byte, so a non-null answer always means success.
    void* block = std::malloc(bytes ? size_t(bytes) : 1);
    if (!block)
        return nullptr;
    kglMTParameter* array = static_cast<kglMTParameter*>(block);
    for (uint32_t i = 0; i < n; i++)
        ::new (static_cast<void*>(array + i)) kglMTParameter();
    return array;
}

void kglDeleteParameterArray(kglMTParameter* array)
{
    std::free(array);
}

intptr_t kglWalkToolParameters(kglModelingTool* tool)
{
    if (!tool)
        return 0;
    // Asks the tool for its record count and its array before visiting each record.
    intptr_t count = tool->Send(MT_MSG_PARAM_COUNT);
    intptr_t answer = tool->Send(MT_MSG_PARAM_ARRAY);
    // A tool that claims records but gives no array gets no made-up addresses.
    auto* records = reinterpret_cast<kglMTParameter*>(answer);
    if (!records)
        return answer;
    // Sends each record's address with its index. For count 2, records + 0 goes with 0 and records
    // + 1 with 1, and the answer is the second reply. A count of 0 or less leaves the array's
    // answer.
    for (intptr_t i = 0; i < count; i++)
        answer = tool->Send(MT_MSG_PARAM_RECORD, reinterpret_cast<intptr_t>(records + i), i);
    return answer;
}
