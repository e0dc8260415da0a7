// The point-editing protocol: which messages belong to it and how each becomes the hooks of the
// tool's point list.
#include "tools/curves/kglPointEditing.h"

#include <algorithm>

#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"

namespace {

enum MarkHow { CLEAR, SET, INVERT };

}  // namespace

// Each message accepted here has its own case in EditPoints, so a caller can route a message there
// after this check without any falling through to the default answer of 0.
bool kglPointEditing::IsPointEditing(uint32_t message)
{
    switch (message) {
        case MT_MSG_INSERT_ITEM:
        case MT_MSG_DELETE_ITEM:
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_SELECT_ITEM_RANGE:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_DELETE_SELECTED_ITEMS:
        case MT_MSG_COLLECT_SELECTED_POINTS:
        case MT_MSG_SELECTED_ITEM_COUNT:
        case MT_MSG_IS_ITEM_INDEX:
        case MT_MSG_COMMAND_SELECTION_LIST:
        case MT_MSG_TOGGLE_ALL_ITEMS: return true;
        default: return false;
    }
}

// Messages naming another parameter than the point list change nothing and answer 0.
intptr_t kglPointEditing::EditPoints(const kglMTParameter* params, uint32_t message, intptr_t a, intptr_t b)
{
    // The bounds test comes before IsPoint because IsPoint takes an unsigned entry: a current of
    // -1 would otherwise wrap to a huge index. Any entry that is out of range or a separator reads
    // as no point.
    auto pointAt = [this](intptr_t entry) { return entry >= 0 && entry < intptr_t(EntryCount()) && IsPoint(uint32_t(entry)); };
    const int list = PointParam();
    // A negative PointParam means the tool has no point list, so no message is on it.
    const bool onList = list >= 0 && a == list;
    // Off the list, current is -1 and pointAt(current) is false, so the single-item cases below
    // need no separate onList test.
    const int32_t current = onList ? params[list].currentIndex : -1;
    switch (message) {
        case MT_MSG_INSERT_ITEM:
            // The insertion index is clamped into 0..EntryCount. With 3 entries, a current item of
            // 7 inserts at 3 (appending) and -1 inserts at 0. The answer is 1 only when
            // InsertPoint made a point.
            return onList && InsertPoint(uint32_t(std::clamp<int32_t>(current, 0, int32_t(EntryCount()))));
        case MT_MSG_DELETE_ITEM:
            if (!pointAt(current))
                return 0;
            DeletePoint(uint32_t(current));
            // The answer is the tool's own DeletedAnswer; MT_ArcMixed answers 0 here.
            return DeletedAnswer();
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_TOGGLE_ITEM:
            if (!pointAt(current))
                return 0;
            // Select sets the mark, deselect clears it and toggle inverts the entry's present
            // mark. MarksChanged then runs once.
            SetMark(uint32_t(current), message == MT_MSG_SELECT_ITEM     ? true
                                       : message == MT_MSG_DESELECT_ITEM ? false
                                                                         : !Marked(uint32_t(current)));
            MarksChanged();
            return 1;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ALL_ITEMS:
            if (!onList)
                return 0;
            MarkAll(message == MT_MSG_SELECT_ALL_ITEMS ? SET : message == MT_MSG_DESELECT_ALL_ITEMS ? CLEAR : INVERT);
            MarksChanged();
            // Select-all and deselect-all answer 1, while toggle-all answers 0.
            return message != MT_MSG_TOGGLE_ALL_ITEMS;
        case MT_MSG_SELECT_ITEM_RANGE:
            if (!onList)
                return 0;
            // The range runs from the current item to b. A negative current starts at 0, and b is
            // clamped to 0..INT32_MAX before the unsigned cast, so a negative b becomes 0 rather
            // than wrapping.
            MarkRange(uint32_t(std::max(current, 0)), uint32_t(std::clamp<intptr_t>(b, 0, INT32_MAX)));
            MarksChanged();
            return 1;
        // Here b, not the current item, names the entry asked about. A separator or an
        // out-of-range entry answers 0.
        case MT_MSG_IS_ITEM_SELECTED: return pointAt(b) && Marked(uint32_t(b));
        // This case, like counting and collecting, does not check that a names the point list.
        case MT_MSG_DELETE_SELECTED_ITEMS: DeleteMarked(); return DeletedAnswer();
        // For this message a carries the address of the list to fill, not a parameter index.
        case MT_MSG_COLLECT_SELECTED_POINTS: return CollectMarked(reinterpret_cast<kglFastMesh<kglVector4*>*>(a));
        case MT_MSG_SELECTED_ITEM_COUNT: {
            intptr_t count = 0;
            for (uint32_t i = 0; i < EntryCount(); i++)
                count += IsPoint(i) && Marked(i);
            return count;
        }
        // Here a is read as an entry index; the answer is 1 only for an existing point.
        case MT_MSG_IS_ITEM_INDEX: return pointAt(a);
        // The answer is the point-list parameter's index, negative when the tool has none.
        case MT_MSG_COMMAND_SELECTION_LIST: return list;
        default: return 0;
    }
}

// SetMark is called for every point, even one whose mark does not change. SET gives true, INVERT
// gives the negated present mark, and CLEAR gives false. Separators are left alone.
void kglPointEditing::MarkAll(int how)
{
    for (uint32_t i = 0; i < EntryCount(); i++)
        if (IsPoint(i))
            SetMark(i, how == SET || (how == INVERT && !Marked(i)));
}

// Either order; both ends are clipped to the last entry.
void kglPointEditing::MarkRange(uint32_t from, uint32_t to)
{
    // A range replaces the selection, so all marks are cleared first. With 5 entries, from 7 and
    // to 2: from is clipped to 4, and entries 2 to 4 get marked.
    MarkAll(CLEAR);
    // With no entries, EntryCount() - 1 would wrap to UINT32_MAX.
    if (EntryCount() == 0)
        return;
    const uint32_t last = EntryCount() - 1;
    from = std::min(from, last);
    to = std::min(to, last);
    // The bound is inclusive and at most last, which is below UINT32_MAX, so i++ cannot wrap and
    // the loop ends.
    for (uint32_t i = std::min(from, to); i <= std::max(from, to); i++)
        if (IsPoint(i))
            SetMark(i, true);
}

// 1 also when no point is marked; 0 when the list cannot take an address.
intptr_t kglPointEditing::CollectMarked(kglFastMesh<kglVector4*>* list)
{
    if (!list)
        return 0;
    for (uint32_t i = 0; i < EntryCount(); i++)
        if (kglVector4* point = IsPoint(i) && Marked(i) ? MovablePoint(i) : nullptr; point && !list->Append(point))
            return 0;
    return 1;
}
