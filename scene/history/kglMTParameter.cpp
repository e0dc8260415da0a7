// Tool parameter records: defaults, clamping, copying values between records, the arrays
// plug-in tools allocate and walk, and the set-up helpers the tools fill records with.
#include "scene/history/kglMTParameter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglStringList.h"
#include "core/kglVector.h"
#include "scene/kglBinaryData.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglNode.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

// Puts every field except itemStates back to its default: a single point record with no value, no
// bounds, steps of 0.1 and 1.0, three decimals and eight visible rows. itemStates keeps whatever
// it held, so on a reused record Init leaves it pointing at the old state array.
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
    linkedParam = -1;
}

// Lower bound first, so that with crossed bounds the upper one wins. Answers 1 when either step
// moved the value, even when crossed bounds bring it back. A NaN lies outside every range: it
// takes an enabled bound instead of slipping past both comparisons.
template <class T>
static int Clamp(void* value, int32_t lowerOn, T lower, int32_t upperOn, T upper)
{
    // A record without a value has nothing to clamp and answers 0.
    if (!value)
        return 0;
    T& v = *static_cast<T*>(value);
    int changed = 0;
    // With bounds 0 and 10 both on, a value of -3 becomes 0 here, the upper test then leaves it,
    // and the answer is 1.
    if (lowerOn && (v < lower || v != v))
        v = lower, changed = 1;
    if (upperOn && (v > upper || v != v))
        v = upper, changed = 1;
    return changed;
}

int kglMTParameter::ClampInt()
{
    // An alternate bound replaces the regular one only while its own flag is set, but whether a
    // side is clamped at all still follows lowerOn and upperOn. For example, with lowerOn and
    // altLowerOn set, altLowerInt 2 and lowerInt 0, a value of 1 becomes 2.
    return Clamp<int32_t>(value, lowerOn, altLowerOn ? altLowerInt : lowerInt, upperOn, altUpperOn ? altUpperInt : upperInt);
}

int kglMTParameter::ClampDouble()
{
    // The same choice of bounds as ClampInt, applied to a double value.
    return Clamp<double>(value, lowerOn, altLowerOn ? altLower : lower, upperOn, altUpperOn ? altUpper : upper);
}

// The value of a list parameter as the array its type keeps.
template <class T>
static int AssignList(void* dst, const void* src)
{
    // Answers whatever Assign answers; T must be the element type that kglMTParamType gives the
    // array.
    return static_cast<kglFastMesh<T>*>(dst)->Assign(*static_cast<const kglFastMesh<T>*>(src));
}

template <class T>
static int CopyOne(void* dst, const void* src)
{
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
    return 1;
}

// Answers 1 for a copy onto itself or for types with no value, and 0 for a type mismatch, missing
// storage or a failed copy. Otherwise it copies by the layout that type and isArray give the
// value.
int kglMTParameter::CopyValue(const kglMTParameter& other)
{
    if (&other == this)
        return 1;
    if (other.type != type)
        return 0;
    // Types that hold no value of their own copy nothing and succeed.
    bool copies = isArray ? (type == MTP_POINT || type == MTP_DOUBLE || type == MTP_INT)
                          : (type <= MTP_CHOICE && type != MTP_OBJECT) || type == MTP_STRING ||
                                type == MTP_LIST || type == MTP_FILE;
    // Arrays copy only point, double and int lists. Single records copy point, both double kinds,
    // int, flags, choice, string, list and file. Objects, buttons, point references, picks,
    // colours and entities stop here with 1 and copy nothing.
    if (!copies)
        return 1;
    // Both records need storage before anything is copied.
    if (!value || !other.value)
        return 0;
    if (isArray) {
        switch (type) {
        case MTP_POINT:
            return AssignList<kglVector4>(value, other.value);
        case MTP_DOUBLE:
            return AssignList<double>(value, other.value);
        default:
            // Only int arrays reach this default, because of the filter above.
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
        // Flags and choices are copied word by word, so item counts must match. With 3 items
        // against 2, the answer is 0 and nothing is copied.
        if (itemCount != other.itemCount)
            return 0;
        for (int32_t i = 0; i < itemCount; i++)
            static_cast<int32_t*>(value)[i] = static_cast<const int32_t*>(other.value)[i];
        return 1;
    case MTP_LIST:
        return static_cast<kglStringList*>(value)->Copy(*static_cast<const kglStringList*>(other.value));
    default:
        // Only strings and file names reach this default.
        return static_cast<kglString*>(value)->Copy(*static_cast<const kglString*>(other.value));
    }
}

// ---------------------------------------------------------------------------------------------
// The "parm" chunk

namespace {

constexpr uint32_t CHUNK_PARM = kglChunkId("parm");

// Sizes of the items a count read from a file announces, for checking it against the chunk.
constexpr uint32_t POINT_BYTES = 4 * sizeof(double);
// The smallest size of an object or entity list item, which is at least its node id.
constexpr uint32_t ID_BYTES = sizeof(int32_t);

// Buttons and picks hold no value; any other record needs somewhere to keep it, except a single
// object, whose value field is the node itself.
bool HasStorage(const kglMTParameter& p)
{
    if (p.type == MTP_BUTTON || p.type == MTP_PICK)
        return false;
    // A single object counts as having storage even while its node is null; it is then written as
    // id 0.
    return p.value || (p.type == MTP_OBJECT && !p.isArray);
}

int32_t NodeId(const kglNode* node)
{
    // Id 0 stands for a missing node.
    return node ? node->nodeId : 0;
}

class ParmWriter {
public:
    explicit ParmWriter(kglStream* stream) : stream(stream) {}

    int Int(int32_t v) { return kglStreamWriteInt32(stream, v); }
    int Double(double v) { return kglStreamWriteDouble(stream, v); }
    int Point(const kglVector4& p) { return Double(p.x) && Double(p.y) && Double(p.z) && Double(p.w); }
    int String(const kglString& s) { return kglStreamWriteString(stream, s, 2, 4); }

    int Ids(const kglFastMesh<uint32_t>& ids)
    {
        // The count is written before the ids, each id as a signed 32-bit word.
        if (!Int(int32_t(ids.GetCount())))
            return 0;
        for (uint32_t id : ids)
            if (!Int(int32_t(id)))
                return 0;
        return 1;
    }

    // With a node: its id, the entity index and the ids; without one: a lone 0.
    int EntityRef(const kglEntityRef& ref)
    {
        int32_t id = NodeId(ref.node);
        // The entity index and ids follow only a nonzero node id. A reference without a node costs
        // one word.
        return Int(id) && (id == 0 || (Int(ref.entity) && Ids(ref.ids)));
    }

    template <class T, class F>
    int List(const kglFastMesh<T>& items, F writeItem)
    {
        if (!Int(int32_t(items.GetCount())))
            return 0;
        for (const T& item : items)
            if (!writeItem(item))
                return 0;
        return 1;
    }

    int Single(const kglMTParameter& p)
    {
        // The payload layout of each non-array type; ParmReader::Single reads the same fields in
        // the same order.
        switch (p.type) {
        case MTP_POINT:
            return Point(*static_cast<const kglVector4*>(p.value));
        case MTP_DOUBLE_INPUT:
        case MTP_DOUBLE:
            // The order is alternate upper, alternate lower, then value, each bound only while its
            // flag is on. A double with only altLowerOn writes two doubles: altLower, then the
            // value. The flags at read time must match the ones at write time.
            return (!p.altUpperOn || Double(p.altUpper)) && (!p.altLowerOn || Double(p.altLower)) &&
                   Double(*static_cast<const double*>(p.value));
        case MTP_INT:
            return (!p.altUpperOn || Int(p.altUpperInt)) && (!p.altLowerOn || Int(p.altLowerInt)) &&
                   Int(*static_cast<const int32_t*>(p.value));
        case MTP_OBJECT:
            return Int(NodeId(static_cast<const kglNode*>(p.value)));
        case MTP_FLAGS:
        case MTP_CHOICE:
            // No count is stored; the reader relies on its own itemCount.
            for (int32_t i = 0; i < p.itemCount; i++)
                if (!Int(static_cast<const int32_t*>(p.value)[i]))
                    return 0;
            return 1;
        case MTP_STRING:
        case MTP_FILE:
            return String(*static_cast<const kglString*>(p.value));
        case MTP_ENTITY:
            return EntityRef(*static_cast<const kglEntityRef*>(p.value));
        default:
            // Types without a case, such as lists, colours and point references, add no bytes, and
            // their chunk stays empty.
            return 1;
        }
    }

    int Many(const kglMTParameter& p)
    {
        // The current index comes first for every array type, even one whose items the switch
        // below does not write. A double array therefore writes only this index.
        if (!Int(p.currentIndex))
            return 0;
        switch (p.type) {
        case MTP_POINT:
            return List(*static_cast<const kglFastMesh<kglVector4>*>(p.value), [&](const kglVector4& v) { return Point(v); });
        case MTP_OBJECT:
            return List(*static_cast<const kglFastMesh<kglNode*>*>(p.value), [&](const kglNode* n) { return Int(NodeId(n)); });
        case MTP_ENTITY:
            return List(*static_cast<const kglSafeMesh<kglEntityRef>*>(p.value), [&](const kglEntityRef& r) { return EntityRef(r); });
        default:
            return 1;
        }
    }

private:
    kglStream* stream;
};

// Reads one payload whose end it knows, so that every count is checked against the bytes really
// there before anything is allocated.
class ParmReader {
public:
    // The payload end is fixed at construction, so the stream must already stand at the payload's
    // first byte.
    ParmReader(kglStream* stream, uint32_t payloadSize, kglWorld* world)
        : stream(stream), world(world), end(uint64_t(kglStreamTell(stream)) + payloadSize)
    {
    }

    int Int(int32_t* out) { return kglStreamReadInt32(stream, out); }
    int Double(double* out) { return kglStreamReadDouble(stream, out); }
    int Point(kglVector4* p) { return Double(&p->x) && Double(&p->y) && Double(&p->z) && Double(&p->w); }
    int String(kglString& s) { return kglStreamReadString(stream, s, 2, 4); }
    kglNode* Node(int32_t id) { return world->FindNodeById(id); }

    // A count of items of at least itemBytes each that the rest of the payload can hold.
    int Count(uint32_t itemBytes, uint32_t* out)
    {
        int32_t n = 0;
        // The product is taken in 64 bits, so it cannot wrap. For example, 10 points need 320
        // bytes left, and a negative count or one the remaining bytes cannot hold fails before any
        // allocation.
        if (!Int(&n) || n < 0 || uint64_t(n) * itemBytes > BytesLeft())
            return 0;
        *out = uint32_t(n);
        return 1;
    }

    // What follows the node id of a reference to a node: the entity index and the ids.
    int EntityTail(kglEntityRef& ref)
    {
        uint32_t n;
        // The id array is sized first and filled in one read; a count of 0 needs no read.
        if (!Int(&ref.entity) || !Count(ID_BYTES, &n) || !ref.ids.SetCount(n, 0))
            return 0;
        return n == 0 || kglStreamReadDwords(stream, ref.ids.GetItems(), n);
    }

    int Single(kglMTParameter& p)
    {
        switch (p.type) {
        case MTP_POINT:
            return Point(static_cast<kglVector4*>(p.value));
        case MTP_DOUBLE_INPUT:
        case MTP_DOUBLE:
            return (!p.altUpperOn || Double(&p.altUpper)) && (!p.altLowerOn || Double(&p.altLower)) &&
                   Double(static_cast<double*>(p.value));
        case MTP_INT:
            return (!p.altUpperOn || Int(&p.altUpperInt)) && (!p.altLowerOn || Int(&p.altLowerInt)) &&
                   Int(static_cast<int32_t*>(p.value));
        case MTP_OBJECT: {
            int32_t id = 0;
            if (!Int(&id))
                return 0;
            // The value field is replaced by the node found for the id, which may be null.
            p.value = Node(id);
            return 1;
        }
        case MTP_FLAGS:
        case MTP_CHOICE:
            for (int32_t i = 0; i < p.itemCount; i++) {
                int32_t& item = static_cast<int32_t*>(p.value)[i];
                // Each word is zeroed before its read, so a failed read leaves 0 there. Words read
                // before the failure keep their values.
                item = 0;
                if (!Int(&item))
                    return 0;
            }
            return 1;
        case MTP_STRING:
        case MTP_FILE:
            return String(*static_cast<kglString*>(p.value));
        case MTP_ENTITY: {
            auto& ref = *static_cast<kglEntityRef*>(p.value);
            int32_t id = 0;
            if (!Int(&id))
                return 0;
            // The rest belongs to a node that is gone and stays unread.
            ref.node = Node(id);
            return !ref.node || EntityTail(ref);
        }
        default:
            return 1;
        }
    }

    // Lists are appended to: a freshly made tool starts with empty ones.
    int Many(kglMTParameter& p)
    {
        // The current index is read before the list and only checked once the list has been read.
        if (!Int(&p.currentIndex))
            return 0;
        switch (p.type) {
        case MTP_POINT:
            return List(p, *static_cast<kglFastMesh<kglVector4>*>(p.value), POINT_BYTES, [&](kglFastMesh<kglVector4>& points) {
                kglVector4 v;
                return Point(&v) && points.Append(v);
            });
        case MTP_OBJECT:
            return List(p, *static_cast<kglFastMesh<kglNode*>*>(p.value), ID_BYTES, [&](kglFastMesh<kglNode*>& nodes) {
                int32_t id = 0;
                if (!Int(&id))
                    return 0;
                kglNode* node = Node(id);
                // An id that finds no node is dropped, so the list can come out shorter than the
                // stored count.
                return int(!node || nodes.Append(node));
            });
        case MTP_ENTITY:
            return List(p, *static_cast<kglSafeMesh<kglEntityRef>*>(p.value), ID_BYTES, [&](kglSafeMesh<kglEntityRef>& refs) {
                kglEntityRef ref;
                int32_t id = 0;
                if (!Int(&id))
                    return 0;
                ref.node = Node(id);
                // For any nonzero id the tail is read, whether or not the node is found. The
                // reference is appended even with a null node.
                return int((id == 0 || EntityTail(ref)) && refs.Append(ref));
            });
        default:
            return 1;
        }
    }

private:
    // Reads the count and the items; a current index that names no element of the list read
    // becomes 0, so that the list messages never reach past its end.
    template <class L, class F>
    int List(kglMTParameter& p, L& list, uint32_t itemBytes, F readItem)
    {
        uint32_t n;
        if (!Count(itemBytes, &n))
            return 0;
        for (uint32_t i = 0; i < n; i++)
            if (!readItem(list))
                return 0;
        // The check counts every element of the list, including any that were there before the
        // read. With 3 elements, a stored index of 5 becomes 0.
        if (p.currentIndex < 0 || uint32_t(p.currentIndex) >= list.GetCount())
            p.currentIndex = 0;
        return 1;
    }

    uint64_t BytesLeft() const
    {
        // The smaller of what is left of the payload and of the stream; a position past the
        // payload end leaves 0.
        uint32_t at = kglStreamTell(stream);
        return std::min<uint64_t>(end > at ? end - at : 0, kglStreamBytesLeft(stream));
    }

    kglStream* stream;
    kglWorld* world;
    uint64_t end;
};

} // namespace

int kglMTParameter::Write(kglStream* stream) const
{
    // A record without storage still writes an empty chunk. The first failure stops the chain, so
    // EndWrite is then never reached.
    kglChunk chunk(CHUNK_PARM);
    ParmWriter out(stream);
    return chunk.BeginWrite(stream) && (!HasStorage(*this) || (isArray ? out.Many(*this) : out.Single(*this))) &&
           chunk.EndWrite(stream);
}

int kglMTParameter::Read(kglStream* stream, uint32_t payloadSize, kglWorld* world)
{
    // Without a world nothing is read. A record without storage answers 1 and leaves its payload
    // unread.
    if (!world)
        return 0;
    if (!HasStorage(*this))
        return 1;
    ParmReader in(stream, payloadSize, world);
    return isArray ? in.Many(*this) : in.Single(*this);
}

int kglReadToolParameter(kglStream* stream, uint32_t payloadSize, kglWorld* world, const kglMTParamArray& params, uint32_t index)
{
    if (!world)
        return 0;
    // A negative count counts as 0, so every index is then out of range.
    if (!params.items || index >= uint32_t(std::max(params.count, 0)))
        return 1;
    return params.items[index].Read(stream, payloadSize, world);
}

kglMTParameter* kglNewParameterArray(uint32_t n)
{
    // The size is computed in 64 bits so that n times the record size cannot wrap. Zero records
    // still get a one-byte block, so the answer is non-null.
    uint64_t bytes = uint64_t(n) * sizeof(kglMTParameter);
    if (bytes > UINT32_MAX)
        return nullptr;
    void* block = std::malloc(bytes ? size_t(bytes) : 1);
    if (!block)
        return nullptr;
    kglMTParameter* array = static_cast<kglMTParameter*>(block);
    // Each record is constructed in place, so Init has run and itemStates is null.
    for (uint32_t i = 0; i < n; i++)
        ::new (static_cast<void*>(array + i)) kglMTParameter();
    return array;
}

void kglDeleteParameterArray(kglMTParameter* array)
{
    // The block is freed without running any destructor.
    std::free(array);
}

intptr_t kglWalkToolParameters(kglModelingTool* tool)
{
    if (!tool)
        return 0;
    // The count is asked before the array. With a count of 0 or less, the answer is the array's
    // address.
    intptr_t count = tool->Send(MT_MSG_PARAM_COUNT);
    intptr_t answer = tool->Send(MT_MSG_PARAM_ARRAY);
    // A tool that claims records but gives no array gets no made-up addresses.
    auto* records = reinterpret_cast<kglMTParameter*>(answer);
    if (!records)
        return answer;
    for (intptr_t i = 0; i < count; i++)
        answer = tool->Send(MT_MSG_PARAM_RECORD, reinterpret_cast<intptr_t>(records + i), i);
    return answer;
}

void kglSetPointParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, kglVector4* value, int32_t promptLink)
{
    // Each set-up helper changes only the fields it names, so the record should be freshly made or
    // passed through Init.
    p.label = kglLoadString(labelText);
    p.type = MTP_POINT;
    p.flags = flags;
    p.promptSource = promptLink;
    p.value = value;
}

void kglSetDoubleParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, double* value, double smallStep,
                       double largeStep)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_DOUBLE;
    p.flags = flags;
    p.value = value;
    p.smallStep = smallStep;
    p.largeStep = largeStep;
}

void kglSetBounds(kglMTParameter& p, bool lowerOn, double lower, bool upperOn, double upper)
{
    p.lowerOn = lowerOn;
    p.lower = lower;
    p.upperOn = upperOn;
    p.upper = upper;
}

void kglSetIntParam(kglMTParameter& p, uint32_t labelText, int32_t* value, int32_t lower, int32_t upper)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_INT;
    p.value = value;
    // Only the lower bound is switched on; the upper one is stored, but upperOn is left as it was.
    // With bounds 1 and 10, clamping lifts 0 to 1 but leaves 20 unless upperOn is set elsewhere.
    p.lowerOn = 1;
    p.lowerInt = lower;
    p.upperInt = upper;
}

void kglSetObjectParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, kglLeafFilter* filter)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_OBJECT;
    p.flags = flags;
    p.filters = filter;
    // The filter pointer stands for a single entry.
    p.filterCount = 1;
}

void kglSetButtonParam(kglMTParameter& p, uint32_t labelText)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_BUTTON;
}

void kglSetFlagsParam(kglMTParameter& p, uint32_t labelText, int32_t* values, const char16_t** texts,
                      int32_t* states, int32_t count)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_FLAGS;
    p.value = values;
    p.itemTexts = texts;
    p.itemStates = states;
    p.itemCount = count;
}

void kglSetChoiceParam(kglMTParameter& p, uint32_t labelText, int32_t* value, const char16_t** texts,
                       int32_t count)
{
    // One static state array shared by every such record. The count is capped at 3 so it never
    // reaches past the array; a count of 5 gives 3 items.
    static int32_t allEnabled[3] = {1, 1, 1};
    kglSetChoiceParam(p, labelText, value, texts, allEnabled, std::min(count, 3));
}

void kglSetChoiceParam(kglMTParameter& p, uint32_t labelText, int32_t* value, const char16_t** texts,
                       int32_t* states, int32_t count)
{
    p.label = kglLoadString(labelText);
    p.type = MTP_CHOICE;
    p.value = value;
    p.itemTexts = texts;
    p.itemStates = states;
    p.itemCount = count;
}
