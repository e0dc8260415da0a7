// Which tool a tool command (11000 + registry index) starts: a new instance of a tool that starts
// afresh every time, or the world's standing tool of an editing tool; none while the animation
// mode refuses the start.
#pragma once

#include <cstdint>

class kglApplication;
class kglModelingTool;

// The answers to MT_MSG_START_MODE.
enum : int32_t {
    MT_START_EDIT = 1,          // the world's own tool is entered again
    MT_START_NEW = 2,           // a new instance every start
    MT_START_IN_ANIMATION = 4,  // also while the animation mode is on
};

struct kglToolStart {
    kglModelingTool* tool = nullptr;  // null: nothing starts
    bool created = false;             // a new instance, the caller's until the history takes it
};

// The tool the command of the registry index starts. In animation mode only a tool of start mode
// 4 starts; any other is refused with a message box naming the key that leaves the mode. A new
// instance first switches the application's pick mode back to 0; the standing tool of an
// editing tool clears the current object when it asks for that.
kglToolStart kglToolForCommand(kglApplication& app, int index);
