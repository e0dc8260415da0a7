// Solid-kernel render lines: the kernel's graphical output routed into the display library
// for a drawing pass, and the parametric hatch lines of faces recorded into display lists.
#pragma once

class kglLKLD_NurbsSurf;
class kglWorld;

// Installs the graphical-output entries below in the kernel's frustrum and sets its
// multi-processing settings for drawing; end puts back what begin found. Only the outermost
// pair of a nesting saves and restores, so an inner pair keeps the outer one's state.
void kglBeginPSRenderLines();
void kglEndPSRenderLines();

// The kernel's graphical-output entries. Every argument comes by pointer; the failure code is
// always set to 0. Segments are drawn into the display object that is current (a list being
// recorded or the screen) by the geometry kind in the second line-type entry.
void kglGOSegment(const int* segmentType, const int* nTags, const int* tags, const int* nGeometry,
                  const double* geometry, const int* nLineTypes, const int* lineTypes, int* failure);
void kglGOOpenSegment(const int* segmentType, const int* nTags, const int* tags, const int* nGeometry,
                      const double* geometry, const int* nLineTypes, const int* lineTypes, int* failure);
void kglGOCloseSegment(const int* segmentType, const int* nTags, const int* tags, const int* nGeometry,
                       const double* geometry, const int* nLineTypes, const int* lineTypes, int* failure);

// Hatch spacing divisor: the wireframe preset's step count for 4 spans, 4 when that is 0.
unsigned kglPSHatchIntervals(const kglWorld& world);

// Records a hatch-line display list for every face of the data's face lists that has none
// yet, in the world's wireframe and shaded presets; a face whose list cannot be made is left
// without one.
void kglPSBuildHatchLists(kglWorld& world, kglLKLD_NurbsSurf& data);
