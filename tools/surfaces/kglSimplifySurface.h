// The knot removal that simplifies the surfaces the sweeping tools build: every knot that can go
// within the tolerance, in both directions.
#pragma once

class kglLKLD_NurbsSurfDesc;

// Simplifies the surface in place. A surface closed periodically keeps its form, since the
// simplified net would come out open; when the simplification fails the surface stays as it was.
// The point marks are sized to the points and cleared either way; the draw state is the caller's.
// True when simplified.
bool kglSimplifySurface(kglLKLD_NurbsSurfDesc& surface, double tolerance);
