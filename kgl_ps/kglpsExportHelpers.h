// What the exporter's converters share: the model's tolerance and the curve and surface objects
// of the object factory (host service 18), and whether the dump is wanted.
#pragma once

#include "kgl_ps/kglpsPlugin.h"
#include "scene/kglMain.h"

// The model tolerance, in model units; the factory's default when the host offers none.
inline double kglpsModelTolerance()
{
    kglMain* main = kglHostGetMain();
    return main ? main->GetTolerance() : 0.001;
}

inline kglNCurve* kglpsNewNCurve()
{
    kglMain* main = kglHostGetMain();
    return main ? main->NewNCurve() : nullptr;
}

inline kglNSurface* kglpsNewNSurface()
{
    kglMain* main = kglHostGetMain();
    return main ? main->NewNSurface() : nullptr;
}
