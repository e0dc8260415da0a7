// The curvature texture of a NURBS surface: grids of derivatives over the domain, the curvature
// at each sample and its colour on the ramp.
#include "leaves/kglSurfaceAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "kits/img/kglImage.h"
#include "kits/nl/gwNLib.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"

namespace {

// The largest texture side: 256 doubled.
constexpr int kMaxGridSide = 512;

using Vec = std::array<double, 3>;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Su, Sv, Suu, Suv, Svv: their (u order, v order).
constexpr int kOrders[5][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};

// The five derivative grids of a band of rows of samples, rows in u and columns in v.
struct DerivativeGrids {
    DerivativeGrids(int rows, int columns) : columns(columns)
    {
        for (auto& g : grids)
            kglAllocGrid(rows, &g.rows, columns, &g.cells);
    }
    ~DerivativeGrids()
    {
        for (auto& g : grids)
            kglFreeGrid(g.rows, g.cells);
    }
    DerivativeGrids(const DerivativeGrids&) = delete;
    DerivativeGrids& operator=(const DerivativeGrids&) = delete;

    bool Valid() const
    {
        return std::all_of(std::begin(grids), std::end(grids), [](const Grid& g) { return g.cells; });
    }
    const double* At(int k, int i, int j) const { return grids[k].rows[i] + 3 * j; }
    gwNLib::point* Points(int k) { return reinterpret_cast<gwNLib::point*>(grids[k].cells); }

    struct Grid {
        double** rows = nullptr;
        double* cells = nullptr;
    };
    int columns;
    Grid grids[5];
};

// The derivatives of the surface on bands of sample rows: through the derivative surfaces,
// which the numerics library makes only for non-rational surfaces of enough degree, else point
// by point, a point without derivatives getting zero vectors.
class DerivativeSource {
public:
    explicit DerivativeSource(const gwNLib::surface& s) : surface(s)
    {
        kglNLibInit(&ctx);
        symbolic = N_symsda(&s, 2, 2, der, &ctx) == 0;
    }
    ~DerivativeSource() { kglNLibExit(&ctx); }
    DerivativeSource(const DerivativeSource&) = delete;
    DerivativeSource& operator=(const DerivativeSource&) = delete;

    // Rows u[0 .. rows - 1] against every v into the grids.
    void Fill(const double* u, int rows, const std::vector<double>& v, DerivativeGrids& grids)
    {
        const int n = int(v.size());
        for (int k = 0; symbolic && k < 5; k++)
            symbolic = N_surevg(&der[kOrders[k][0]][kOrders[k][1]], u, v.data(), rows, n, 1, 1, grids.Points(k)) == 0;
        if (symbolic)
            return;
        gwNLib::vector table[3][3];
        gwNLib::vector* rowsOf[3] = {table[0], table[1], table[2]};
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < n; j++) {
                const bool ok = N_surder(&surface, u[i], v[size_t(j)], 1, 1, 1, 2, 2, rowsOf) == 0;
                for (int k = 0; k < 5; k++)
                    grids.Points(k)[i * n + j] = ok ? table[kOrders[k][0]][kOrders[k][1]] : gwNLib::vector{0, 0, 0};
            }
    }

private:
    const gwNLib::surface& surface;
    gwNLib::context ctx;
    gwNLib::surface der[3][3]{};
    bool symbolic = false;
};

// Rows of samples evaluated at a time: the five grids of a band stay in the cache.
constexpr int kBandRows = 16;

// n samples over [a, b], the last exactly b.
std::vector<double> Samples(double a, double b, int n)
{
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 0; i < n - 1; i++)
        t[size_t(i)] = a + i * (b - a) / (n - 1);
    t[size_t(n - 1)] = b;
    return t;
}

}  // namespace

void kglAllocGrid(int rows, double*** rowPointers, int columns, double** cells)
{
    *rowPointers = nullptr;
    *cells = nullptr;
    if (rows < 1 || columns < 1 || rows > kMaxGridSide || columns > kMaxGridSide)
        return;
    double* block = new (std::nothrow) double[size_t(rows) * size_t(columns) * 3];
    double** pointers = new (std::nothrow) double*[size_t(rows)];
    if (!block || !pointers) {
        delete[] block;
        delete[] pointers;
        return;
    }
    for (int r = 0; r < rows; r++)
        pointers[r] = block + size_t(r) * size_t(columns) * 3;
    *rowPointers = pointers;
    *cells = block;
}

void kglFreeGrid(double** rowPointers, double* cells)
{
    delete[] rowPointers;
    delete[] cells;
}

void kglCurvatureColour(double value, uint8_t* out0, uint8_t* out1, uint8_t* out2)
{
    const double s = 5 * value;
    const int a = int(s);
    const double f = s - a;
    // (out0, out1, out2) per band of the ramp.
    double c[3];
    switch (a) {
        case 0: c[0] = 1, c[1] = 0, c[2] = f; break;
        case 1: c[0] = 1 - f, c[1] = 0, c[2] = 1; break;
        case 2: c[0] = 0, c[1] = f, c[2] = 1; break;
        case 3: c[0] = 0, c[1] = 1, c[2] = 1 - f; break;
        case 4: c[0] = f, c[1] = 1, c[2] = 0; break;
        default: c[0] = 1, c[1] = 1 - f, c[2] = 0; break;
    }
    *out0 = uint8_t(int(255 * c[0]));
    *out1 = uint8_t(int(255 * c[1]));
    *out2 = uint8_t(int(255 * c[2]));
}

int kglCurvatureImageSize(const kglLKLD_NurbsSurfDesc& surface, bool interactive)
{
    const int size = interactive ? 32 : 256;
    return surface.nPointsU > 32 || surface.nPointsV > 32 ? 2 * size : size;
}

double kglCurvatureValue(int type, const double su[3], const double sv[3], const double suu[3], const double suv[3],
                         const double svv[3])
{
    const double E = Dot(su, su), F = Dot(su, sv), G = Dot(sv, sv);
    const double D = E * G - F * F;
    if (std::fabs(D) < 1e-12)
        return 0;
    double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2], su[0] * sv[1] - su[1] * sv[0]};
    const double length = std::sqrt(Dot(n, n));
    if (length == 0)
        return 0;
    for (double& c : n)
        c /= length;
    const double L = Dot(n, suu), M = Dot(n, suv), N = Dot(n, svv);
    const double H = (L * G - 2 * M * F + N * E) / (2 * D);
    switch (type) {
        case CURVATURE_MEAN: return H;
        case CURVATURE_GAUSSIAN: return (L * N - M * M) / D;
        case CURVATURE_ABSOLUTE: {
            // At an umbilic the radicand is zero but may come out a rounding below it.
            const double w = std::sqrt(std::max(0.0, 4 * H * H * D * D - 4 * D * (L * N - M * M)));
            return std::fabs((2 * H * D - w) / (2 * D)) + std::fabs((2 * H * D + w) / (2 * D));
        }
        default: return 0;
    }
}

bool kglCurvatureGrid(kglNSurface& surface, int type, int size, std::vector<double>& values)
{
    if (size < 2 || size > kMaxGridSide)
        return false;
    if (surface.p < 3)
        surface.ElevateDegree(1, 0);
    if (surface.q < 3)
        surface.ElevateDegree(1, 1);
    double ua = 0, ub = 0, va = 0, vb = 0;
    surface.GetDomain(&ua, &ub, &va, &vb);
    const std::vector<double> u = Samples(ua, ub, size), v = Samples(va, vb, size);
    DerivativeGrids grids(kBandRows, size);
    if (!grids.Valid())
        return false;
    DerivativeSource derivatives(surface);
    values.resize(size_t(size) * size_t(size));
    for (int first = 0; first < size; first += kBandRows) {
        const int rows = std::min(kBandRows, size - first);
        derivatives.Fill(&u[size_t(first)], rows, v, grids);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < size; j++) {
                const double value = kglCurvatureValue(type, grids.At(0, i, j), grids.At(1, i, j), grids.At(2, i, j),
                                                       grids.At(3, i, j), grids.At(4, i, j));
                values[size_t(first + i) * size_t(size) + size_t(j)] = std::isfinite(value) ? value : 0;
            }
    }
    return true;
}

bool kglCurvatureImage(kglNSurface& surface, int type, double low, double high, int size, kglImage& image)
{
    std::vector<double> values;
    if (!kglCurvatureGrid(surface, type, size, values) || !image.Set(size, size, kglImage_BGR))
        return false;
    const double scale = 1 / std::max(std::fabs(high - low), 1e-6);
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) {
            // The ramp's first output goes to byte 2, so bytes 0, 1, 2 run blue, cyan, green,
            // yellow, red, magenta as the value rises.
            uint8_t* pixel = image.GetPixelPtr(i, j);
            const double value = values[size_t(i) * size_t(size) + size_t(j)];
            kglCurvatureColour(std::clamp((value - low) * scale, 0.0, 1.0), &pixel[2], &pixel[0], &pixel[1]);
        }
    return true;
}
