// The program-wide interactive-drawing word.
#include "scene/draw/kglInteractiveDraw.h"

int32_t kglInteractiveDrawFlag = 0;
