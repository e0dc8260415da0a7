// Sewing of kit B-reps for the surface tools: one sewing on a copy that replaces the B-rep only
// when it succeeds, and sewing in passes with a growing tolerance.
#pragma once

class IwBrep;
class IwSewCallBack;

// Sews a copy of the B-rep within tol and lets the B-rep take over the sewn copy when the
// sewing succeeds; a failing or interrupted sewing (an exception included) leaves the B-rep as
// it was. 1 when the sewing was tried, 0 for a null B-rep, a tolerance below 1e-12 (or not a
// number) or a copy that could not be made. callback (null: the kit's default) is asked while
// the sewing runs.
int kglIwSewBrep(IwBrep* brep, double tol, IwSewCallBack* callback = nullptr);
