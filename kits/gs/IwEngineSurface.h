// Kit sources only: the engine objects behind kit surfaces and faces.
#pragma once

#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>

#include <memory>

#include "kits/gs/IwEngineCurve.h"
#include "kits/gs/IwFace.h"

struct IwBSplineSurface::Engine {
    Handle(Geom_BSplineSurface) s;
    // The global point search of the last domain asked (IwSurfacePointSolver), made on demand.
    std::shared_ptr<void> solver;
};

// The engine surface of a kit surface, or null for another kind or a surface without data.
inline IwBSplineSurface::Engine* IwEngineOf(const IwSurface& surface)
{
    if (!surface.IsKindOf(IwBSplineSurface_TYPE))
        return nullptr;
    return static_cast<const IwBSplineSurface&>(surface).GetEngine();
}

struct IwFace::Engine {
    TopoDS_Face face;
};
