// The in-house tessellation of one trimmed NURBS surface description into a wireframe and a
// shaded primitive list, by the world's tessellation presets.
#pragma once

class kglLKLD_NurbsSurfDesc;
class kglLX_PrimList;
class kglWorld;

// Either list may be null to skip that output; what is made is appended to the lists.
void kglTessTrimmedNurbs(kglLKLD_NurbsSurfDesc* desc, kglWorld* world, kglLX_PrimList* wire, kglLX_PrimList* shaded);
