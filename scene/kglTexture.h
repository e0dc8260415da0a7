// One texture record of the document; the world keeps them by value and destroys them with it.
#pragma once

#include "core/kglString.h"

struct kglTexture
{
    kglString fileName;  // the texture's image file
};
