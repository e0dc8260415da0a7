// Shapes the kit sweeps into a B-rep: the draft sweep of a profile.
#pragma once

#include "kits/gs/IwBrep.h"
#include "kits/gs/IwCurve.h"

class IwPrimitiveCreation {
public:
    explicit IwPrimitiveCreation(IwBrep* brep) : brep(brep) {}

    // The faces swept by the profile (B-spline curves of space joined end to end within the
    // B-rep's tolerance; a curve that does not go on from the one before, or follows a closed
    // chain, starts another chain, as holes follow their outer boundary) along the direction
    // over the length (measured along the direction), the walls leaning outwards by the draft
    // angle in degrees (0 a straight extrusion, negative inwards; a chain running against the
    // largest one is a hole and leans the other way, so that the profile widens); the faces lie
    // on B-spline surfaces, are added to the B-rep and appended to faces. The last argument is
    // part of the calling form (1: faces only).
    IwStatus CreateDraftSweep(const IwTA<IwCurve*>& profile, const IwVector3d& direction, double length,
                              double draftDeg, int facesOnly, IwTA<IwFace*>& faces);

private:
    IwBrep* brep;
};
