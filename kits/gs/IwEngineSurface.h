// Kit sources only: the engine object behind kit faces.
#pragma once

#include <TopoDS_Face.hxx>

#include "kits/gs/IwEngineCurve.h"
#include "kits/gs/IwFace.h"

struct IwFace::Engine {
    TopoDS_Face face;
};
