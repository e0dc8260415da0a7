// Dimension drawing helpers: the switch to window pixels, projection of model points onto the
// screen or a page, the page's pens, brushes and fonts, the dimension line of point-to-point
// dimensions in each kind of view, and the 2D primitives (lines, extension lines, arrow heads,
// centre marks, arcs, texts) drawn on screen through the display object or on a page through
// its canvas. A null page means the screen.
#pragma once

#include <cstdint>

#include "core/kglString.h"
#include "core/kglVector.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglWorldViewInfo.h"

class kglLeaf;
class kglLKLD_Dimension_PtPt;
struct kglLX_Font;

// Screen: saves the display's view transform and makes x and y window pixels. Projections use
// the saved transform until the next begin; the end restores it.
void kglDimension_BeginScreenSpace();
void kglDimension_EndScreenSpace();
// Model point to window pixels or page device units (z and w carried along); returns out.
kglVector4* kglDimension_Project(kglVector4* out, const kglVector4* point, kglDrawGDIInfo* page);
// Window pixels back to the model; on pages the point as it is.
void kglDimension_UnProject(kglVector4* out, const kglVector4* point, kglDrawGDIInfo* page);

// The page colour as a GDI colour word: each of the page's 0 to 255 values truncated to its
// low byte.
uint32_t kglDimension_PageColour(const kglDrawGDIInfo& page);
// A solid brush or pen in the page colour selected into the page; the one it replaced (0 on
// screen).
kglGdiObject kglDimension_SelectBrush(kglDrawGDIInfo* page);
kglGdiObject kglDimension_SelectPen(kglDrawGDIInfo* page);
// Selects the object back and deletes the one it replaces.
void kglDimension_RestoreGdiObject(kglGdiObject object, kglDrawGDIInfo* page);
// Screen: the dimension font (made on first use for the display) selected; the previous font,
// null when the font cannot be made. Pages: null, their fonts are made per text.
kglLX_Font* kglDimension_SelectFont(kglDrawGDIInfo* page);
void kglDimension_RestoreFont(kglLX_Font* font, kglDrawGDIInfo* page);

// Point-to-point dimensions: the unit direction in which the line moves off the measured
// points, and the line's ends, in the view. 0 for a null leaf, no data, or a view along the
// measured axis; 1 with the outputs untouched for other kinds.
int kglDimension_GetDirection(kglLeaf* leaf, const kglWorldViewInfo& view, kglVector4* direction);
int kglDimension_GetLinePoints(kglLeaf* leaf, const kglWorldViewInfo& view, kglVector4* first, kglVector4* second);
// The line ends from the data itself (kernels without a leaf).
int kglDimension_LinePoints(const kglLKLD_Dimension_PtPt& data, const kglWorldViewInfo& view, kglVector4* first,
                            kglVector4* second);

// Primitives on projected points. horizontal 0: P-Q, extended by extension at both ends;
// horizontal 1: P-Q, then a horizontal shoulder of that length after Q.
void kglDimension_DrawLine(int horizontal, const kglVector4& p, const kglVector4& q, double extension,
                           kglDrawGDIInfo* page);
// P1-Q1 and P2-Q2, each running on past Q by extension.
void kglDimension_DrawExtensionLines(const kglVector4& p1, const kglVector4& p2, const kglVector4& q1,
                                     const kglVector4& q2, double extension, kglDrawGDIInfo* page);
// Heads with their tips at P1 and (unless single) P2, inside the segment; flip puts them outside.
void kglDimension_DrawArrow(int single, const kglVector4& p1, const kglVector4& p2, int flip, kglDrawGDIInfo* page);
void kglDimension_DrawCenterMark(const kglVector4& point, kglDrawGDIInfo* page);
int kglDimension_DrawArc(const kglVector4& centre, const kglVector4& start, const kglVector4& end, double startDeg,
                         double endDeg, double radius, kglDrawGDIInfo* page);
// The text's base line from the base point along the direction (+x without one, or when the
// style keeps texts horizontal), turned by the angle. 0 for a null text or a page font that
// cannot be made.
int kglDimension_DrawText(const kglString* text, const kglVector4& base, const kglVector4* direction,
                          double angleDeg, kglDrawGDIInfo* page);
// Pixels on screen (the dimension font selected), device units on pages; 0 when not measured.
double kglDimension_TextWidth(const kglString& text, kglDrawGDIInfo* page);
// The arrow length whose symbol has the size: by the page's arrow kind when byKind is set.
double kglDimension_ArrowLengthFromSize(double size, int byKind);
// The style's factor: 1 on pages, 0.05 on screen.
double kglDimension_Factor(const kglDrawGDIInfo* page);
