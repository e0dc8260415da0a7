// Analysis of NURBS surface leaves: the curvature texture of one surface (mean, Gaussian or
// absolute curvature on a colour ramp).
#pragma once

#include <cstdint>
#include <vector>

class kglImage;
class kglLKLD_NurbsSurfDesc;
class kglNSurface;

enum kglCurvatureType : int32_t {
    CURVATURE_MEAN = 1,
    CURVATURE_GAUSSIAN = 2,
    CURVATURE_ABSOLUTE = 3,  // |k1| + |k2|
};

// One block of rows x columns cells of three doubles and the row pointers into it; both null
// for sizes below 1 or beyond what a texture needs. Freed together with kglFreeGrid.
void kglAllocGrid(int rows, double*** rowPointers, int columns, double** cells);
void kglFreeGrid(double** rowPointers, double* cells);

// The ramp of value in [0, 1] in six bands (see the table in kglSurfaceAnalysis.cpp).
void kglCurvatureColour(double value, uint8_t* out0, uint8_t* out1, uint8_t* out2);

// The side of the square texture of a surface: 256 (32 while a view drags), doubled when the
// net has more than 32 points in a direction.
int kglCurvatureImageSize(const kglLKLD_NurbsSurfDesc& surface, bool interactive);

// The curvature of `type` at size x size samples over the surface's domain, value (i, j) at
// i size + j for the sample (u_i, v_j), the last samples on the domain's end. A surface below
// degree 3 in a direction is raised first; points without derivatives give 0. False for a size
// outside [2, 512] or no memory.
bool kglCurvatureGrid(kglNSurface& surface, int type, int size, std::vector<double>& values);
// The same samples as an image of three bytes a pixel (column i, row j for (u_i, v_j)), mapped
// from [low, high] onto the ramp; false when the image cannot be made.
bool kglCurvatureImage(kglNSurface& surface, int type, double low, double high, int size, kglImage& image);

// The curvature of `type` from the derivatives at one point; 0 where the first fundamental form
// degenerates.
double kglCurvatureValue(int type, const double su[3], const double sv[3], const double suu[3],
                         const double suv[3], const double svv[3]);
