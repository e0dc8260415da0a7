// Page-object alignment through the objects' position and size messages.
#include "UI/App/shell/kglPageAlign.h"

#include "scene/kglDrawing_Obj.h"

// Centre with reference start 10 and size 100 for an object of size 30 gives 10 + 50 - 15 = 45.
int kglAlignedStart(int choice, int referenceStart, int referenceSize, int start, int size)
{
    switch (choice) {
    case PAGE_ALIGN_START: return referenceStart;
    case PAGE_ALIGN_CENTRE: return referenceStart + referenceSize / 2 - size / 2;
    case PAGE_ALIGN_END: return referenceStart + referenceSize - size;
    default: return start;
    }
}

void kglAlignPageObjects(const kglFastMesh<kglDrawing_Obj*>& selected, int vertical, int horizontal)
{
    // With fewer than two objects there is no object to move besides the reference.
    if (selected.GetCount() < 2)
        return;
    int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
    selected[0]->Message(DOBJ_MSG_GET_POS, &x0, &y0);
    selected[0]->Message(DOBJ_MSG_GET_SIZE, &w0, &h0);
    for (uint32_t i = 1; i < selected.GetCount(); ++i) {
        kglDrawing_Obj* object = selected[i];
        int x = 0, y = 0, w = 0, h = 0;
        object->Message(DOBJ_MSG_GET_POS, &x, &y);
        object->Message(DOBJ_MSG_GET_SIZE, &w, &h);
        // Each object is placed from the reference's position and size, read once before the loop;
        // x follows the horizontal choice and y the vertical one.
        object->Message(DOBJ_MSG_SET_POS, kglAlignedStart(horizontal, x0, w0, x, w), kglAlignedStart(vertical, y0, h0, y, h));
    }
}
