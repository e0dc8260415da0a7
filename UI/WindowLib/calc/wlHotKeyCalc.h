// Which modifier bits a key message carries as seen by one registered hot key: a hot key on a
// modifier key itself does not see that modifier.
#pragma once

enum { wlModShift = 1, wlModCtrl = 2, wlModAlt = 4 };

// key: the hot key's virtual key; shiftDown, ctrlDown: the keys' state; systemKey: the message is
// a system key message (Alt held).
int wlHotKeyModifiers(int key, bool shiftDown, bool ctrlDown, bool systemKey);
