// The parameter type table: single- and multi-value columns, unknown types.
#include <gtest/gtest.h>

#include "UI/Views/calc/ParamControlKind.h"
#include "scene/history/kglMTParameter.h"

namespace {

// Only point, object and entity have a distinct multi-value kind; every other row gives Unknown
// for multi. MTP_DOUBLE_INPUT, MTP_PICK, MTP_TYPE_COUNT and -1 give Unknown both ways, so types at
// or past the count and negative ones get no control.
TEST(ParamControlKindOf, TypeTable)
{
    struct Case {
        int type;
        ParamControlKind single, multi;
    } cases[] = {
        {MTP_POINT, ParamKindPoint, ParamKindPointMesh},
        {MTP_DOUBLE_INPUT, ParamKindUnknown, ParamKindUnknown},
        {MTP_DOUBLE, ParamKindFloat, ParamKindUnknown},
        {MTP_INT, ParamKindInt, ParamKindUnknown},
        {MTP_OBJECT, ParamKindObject, ParamKindObjectMesh},
        {MTP_FLAGS, ParamKindFlags, ParamKindUnknown},
        {MTP_CHOICE, ParamKindMutex, ParamKindUnknown},
        {MTP_STRING, ParamKindString, ParamKindUnknown},
        {MTP_BUTTON, ParamKindButton, ParamKindUnknown},
        {MTP_LIST, ParamKindList, ParamKindUnknown},
        {MTP_FILE, ParamKindFile, ParamKindUnknown},
        {MTP_POINT_REFS, ParamKindPointPtrMesh, ParamKindUnknown},
        {MTP_PICK, ParamKindUnknown, ParamKindUnknown},
        {MTP_COLOR, ParamKindColor, ParamKindUnknown},
        {MTP_ENTITY, ParamKindEntity, ParamKindEntityMesh},
        {MTP_TYPE_COUNT, ParamKindUnknown, ParamKindUnknown},
        {-1, ParamKindUnknown, ParamKindUnknown},
    };
    for (const Case& c : cases) {
        // The second argument picks the single-value (false) or multi-value (true) kind, and
        // streaming the type names the failing row.
        EXPECT_EQ(ParamControlKindOf(c.type, false), c.single) << c.type;
        EXPECT_EQ(ParamControlKindOf(c.type, true), c.multi) << c.type;
    }
}

}  // namespace
