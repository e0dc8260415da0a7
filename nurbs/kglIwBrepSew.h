// Sewing of kit B-reps for the surface tools: one sewing on a copy that replaces the B-rep only
// when it succeeds, and sewing in passes with a growing tolerance.
#pragma once

#include "kits/gs/IwKit.h"

class IwBrep;
class IwSewCallBack;

// Sews a copy of the B-rep within tol and lets the B-rep take over the sewn copy when the
// sewing succeeds; a failing or interrupted sewing (an exception included) leaves the B-rep as
// it was. 1 when the sewing was tried, 0 for a null B-rep, a tolerance below 1e-12 (or not a
// number) or a copy that could not be made. callback (null: the kit's default) is asked while
// the sewing runs.
int kglIwSewBrep(IwBrep* brep, double tol, IwSewCallBack* callback = nullptr);

// Sews the B-rep in passes, starting from the smaller of a tenth of its tolerance and 1e-6 of
// its box diagonal (the latter alone when the former is not positive) and tripling the
// tolerance after each pass that leaves free edges, while it stays below tol; a first tolerance
// not below tol makes no pass. The outputs start at 0: the
// edges joined over all passes, the largest gaps the passes closed, and (after a loop that ended
// without reaching tol) 1 when the B-rep encloses a region. Answers a kit status: a failing pass
// or box, IW_ERR_BAD_DATA (1001) for a box of no size, else IW_SUCCESS.
IwStatus kglSewBrepProgressive(IwBrep* brep, int* severalRegions, ULONG* sewnTotal,
                               double* largestGap, double* largestVertexGap, double tol);
