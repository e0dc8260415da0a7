// The engine called directly, as the benchmarks' yardstick for the kernel's own calls.
#pragma once

namespace pk_anchor {

// Two blocks made and united with the engine's history asked, as the kernel's unite does.
double UniteBlocksWithHistory();

// A block carrying bumps x bumps small blocks on its top, united in one engine call.
struct Shape;
Shape* MakeBumpyBlock(int bumps);
int FaceCount(const Shape* shape);
bool CheckShape(const Shape* shape);
void Free(Shape* shape);
// The shape written to and read from a file in the engine's binary form.
bool WriteBinary(const Shape* shape, const char* path);
Shape* ReadBinary(const char* path);
// The shape read so, and every face converted to B-surfaces by the engine, as the import puts
// each face out as a B-surface with its trims; the faces.
int ReadAndConvertFaces(const char* path);

// A grid of nu x nv bicubic patches of one wavy sheet, each trimmed by the square boundary of
// its parameter domain (four degree-1 B-spline trims, as the kernel receives its trims), made as
// faces and sewn at the tolerance; the faces of the result. With check each face is also checked
// as the kernel checks the trims of a sheet it makes.
int SewTrimmedBicubics(int nu, int nv, double tolerance, bool check);
// The height of that sheet at (x, y), for the same patches made through the kernel.
double WavyHeight(double x, double y);

// A bare block made as the engine makes it, and let go.
void MakeAndFreeBlock();

// A copy of the shape without meshes, meshed at the chord and angle as the kernel's faceting
// meshes, and each face's nodes, parameters and triangles read out; the triangles.
int MeshCopyAndRead(const Shape* shape, double chord, double angle);
// The shape's mesher called at the chord and angle (it keeps a mesh that meets them), and each
// face's nodes, parameters and triangles read out; the triangles.
int MeshAndRead(Shape* shape, double chord, double angle);

// Every face of the shape converted to B-surfaces by the engine, taken apart into single faces
// and sewn back at the tolerance; the faces of the result.
int ConvertAndSewFaces(const Shape* shape, double tolerance);

}  // namespace pk_anchor
