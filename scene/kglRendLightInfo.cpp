// The light-shader description's reset.
#include "scene/kglRendLightInfo.h"

// Kind goes back to -1 and all five parameter names are emptied.
void kglRend_LightInfo::Reset() {
    kind = -1;
    for (kglString* name : {&positionName, &targetName, &scalarName, &colorName, &scalar2Name})
        name->Empty();
}
