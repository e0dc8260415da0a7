// Tool parameters: the record a tool keeps per editable value (label, type, bounds, steps, node
// filters and the address of the value inside the tool), its "parm" chunk, the parameter
// arrays that plug-in tools allocate and walk through host services, and the set-up of records
// as tools fill them.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglNode;
class kglWorld;
class kglModelingTool;
struct kglLeafFilter;
struct kglStream;
struct kglVector4;

// What the value pointer of a parameter points to; see kglMTParameter::value.
enum kglMTParamType : int32_t {
    MTP_POINT = 0,         // kglVector4; array: kglFastMesh<kglVector4>
    MTP_DOUBLE_INPUT = 1,  // double without edit control
    MTP_DOUBLE = 2,        // double; array: kglFastMesh<double>
    MTP_INT = 3,           // int32_t; array: kglFastMesh<int32_t>
    MTP_OBJECT = 4,        // the value field itself holds the kglNode*; array: kglFastMesh<kglNode*>
    MTP_FLAGS = 5,         // itemCount int32_t values, 0 or 1 each
    MTP_CHOICE = 6,        // itemCount int32_t values, exactly one 1
    MTP_STRING = 7,        // kglString
    MTP_BUTTON = 8,        // none
    MTP_LIST = 9,          // kglStringList with selection marks
    MTP_FILE = 10,         // kglString, a file name
    MTP_POINT_REFS = 11,   // a list of pointers to points
    MTP_PICK = 12,         // none: an input step only
    MTP_COLOR = 13,        // kglVector4, red, green, blue in 0 to 1
    MTP_ENTITY = 14,       // kglEntityRef; array: kglSafeMesh<kglEntityRef>
    MTP_TYPE_COUNT = 15
};

// Parameter flags read by this subsystem; the panel and the views keep further bits of their own.
enum : uint32_t {
    MTP_FLAG_HIDDEN = 0x1,
    MTP_FLAG_NO_SLIDER = 0x2,
    MTP_FLAG_INPUT = 0x4,          // requested by the input loop (input types only)
    MTP_FLAG_MOVE_ON_INPUT = 0x8,  // the view under the cursor gets a mouse move when input starts
    MTP_FLAG_DISABLED = 0x10,      // the control is greyed
    MTP_FLAG_MAKE_CURRENT = 0x100,
    MTP_FLAG_OWNER_DRAW = 0x20000,
    MTP_FLAG_CONSUMES = 0x40000,   // object and entity inputs count as consumed (leaf flag 0x200)
};

// The value of an entity parameter: a node, one of its entities and sub-entity ids.
struct kglEntityRef {
    kglNode* node = nullptr;
    int32_t entity = 0;
    kglFastMesh<uint32_t> ids;
};

class kglMTParameter {
public:
    kglMTParameter() { Init(); }

    virtual void Init();
    // Clamp the value to the enabled bounds, lower first; 1 when the value changed.
    virtual int ClampInt();
    virtual int ClampDouble();
    // Copies the value of a record of the same type; 0 when the types differ or a copy fails.
    virtual int CopyValue(const kglMTParameter& other);

    // Writes one "parm" chunk; 1, or 0 at the first failed write.
    int Write(kglStream* stream) const;
    // Reads a "parm" payload whose header the caller read; nodes are found by id in the world.
    int Read(kglStream* stream, uint32_t payloadSize, kglWorld* world);

    const char16_t* label;   // "&" marks the mnemonic letter
    const char16_t* prompt;  // while 0 the label is shown
    uint32_t flags;
    int32_t promptSource;  // index of the record whose texts are shown for this one; -1 itself
    int32_t type;          // kglMTParamType
    int32_t isArray;
    int32_t upperOn, lowerOn;
    // While on, clamping uses the alternate bound and "parm" saves it with the value.
    int32_t altUpperOn, altLowerOn;
    double upper, lower;
    int32_t upperInt, lowerInt;
    double smallStep, largeStep;
    kglLeafFilter* filters;  // while 0 every node is accepted
    int32_t filterCount;
    int32_t pointListOption;
    const char16_t** itemTexts;
    int32_t* itemStates = nullptr;  // 0 disabled, 1 enabled, 2 hidden; Init leaves it alone
    int32_t* itemIndents;
    int32_t itemCount;
    int32_t currentIndex;  // the element of a list the list messages act on
    double altUpper, altLower;
    int32_t altUpperInt, altLowerInt;
    int32_t listInputActive;
    int32_t inputActive;
    const char16_t* fileFilter;     // parts separated by "|"; 0 takes the panel's default
    const char16_t* initialFolder;  // chosen paths under it are stored relative to it
    void* value;
    int32_t precision;  // decimals shown; -1 the shortest form
    double reserved[4];
    int32_t indent;
    int32_t visibleRows;
    int32_t itemHeight;
    int32_t singleChoice;
    // The parameter whose input starts once this one's point or pick input ends; -1 none.
    int32_t linkedParam;
};

// Filled by a tool's answer to MT_MSG_PARAMETERS.
struct kglMTParamArray {
    kglMTParameter* items = nullptr;
    int32_t count = 0;
};

// A tool's answer to MT_MSG_PARAMETERS: its records into the caller's array, when one is given.
inline intptr_t kglAnswerParameters(intptr_t array, kglMTParameter* items, int32_t count)
{
    if (auto* out = reinterpret_cast<kglMTParamArray*>(array))
        *out = {items, count};
    return 1;
}

// Reads the "parm" payload of the tool's record at index; a record the tool does not have is
// skipped (the chunk's bytes stay unread). 0 without world or when the read fails.
int kglReadToolParameter(kglStream* stream, uint32_t payloadSize, kglWorld* world, const kglMTParamArray& params,
                         uint32_t index);

// Host service 5: n constructed records in one block, or 0 when memory fails or the size
// overflows 32 bits. Host service 7 frees such a block (0 is ignored); no destructor runs.
kglMTParameter* kglNewParameterArray(uint32_t n);
void kglDeleteParameterArray(kglMTParameter* array);
// Host service 8: sends the tool MT_MSG_PARAM_RECORD for each of its records in turn; answers
// the last message's answer.
intptr_t kglWalkToolParameters(kglModelingTool* tool);

// Parameter records as the tools fill them.
void kglSetPointParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, kglVector4* value, int32_t promptLink = -1);
void kglSetDoubleParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, double* value, double smallStep,
                       double largeStep);
void kglSetIntParam(kglMTParameter& p, uint32_t labelText, int32_t* value, int32_t lower, int32_t upper);
void kglSetButtonParam(kglMTParameter& p, uint32_t labelText);
// An object parameter that accepts the leaves of one filter list entry.
void kglSetObjectParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, kglLeafFilter* filter);
// A choice of two items, or of count up to three (texts and states shared by every record of
// that choice).
void kglSetChoiceParam(kglMTParameter& p, uint32_t labelText, int32_t* value, const char16_t** texts,
                       int32_t count = 2);
// A choice of any number of items whose texts and states the tool keeps.
void kglSetChoiceParam(kglMTParameter& p, uint32_t labelText, int32_t* value, const char16_t** texts,
                       int32_t* states, int32_t count);
// Check boxes of count items; states says which of them can be changed.
void kglSetFlagsParam(kglMTParameter& p, uint32_t labelText, int32_t* values, const char16_t** texts,
                      int32_t* states, int32_t count);
// Bounds of a double parameter; the values are kept even where the bound is off.
void kglSetBounds(kglMTParameter& p, bool lowerOn, double lower, bool upperOn, double upper);
