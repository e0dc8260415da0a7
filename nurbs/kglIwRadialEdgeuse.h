// The edge use of a kit B-rep edge on which a fillet is built.
#pragma once

class IwEdge;
class IwEdgeuse;

// The use of an edge between two faces from whose face the fillet grows; null for a lamina edge,
// for faces that meet within 2 degrees of tangency, and for a solid's edge whose only usable
// side faces the infinite region. The use stays the B-rep's.
IwEdgeuse* kglIwFindRadialEdgeuse(IwEdge* edge);
