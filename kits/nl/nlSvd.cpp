// Singular value decomposition and least-squares back substitution over Open CASCADE's math
// package; the decomposition lives in the caller's arrays between the two calls.
#include <math_Matrix.hxx>
#include <math_Recipes.hxx>
#include <math_Vector.hxx>
#include <Standard_Failure.hxx>

#include "kits/nl/gwNLib.h"

short M_svdcpf(double** a, int32_t rows, int32_t cols, double* w, double** v) {
    if (!a || !w || !v || cols < 1 || rows < cols) return gwNLib::NL_FAIL;
    try {
        math_Matrix ma(1, rows, 1, cols), mv(1, cols, 1, cols);
        math_Vector mw(1, cols);
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j < cols; j++) ma(i + 1, j + 1) = a[i][j];
        if (SVD_Decompose(ma, mw, mv) != 0) return gwNLib::NL_FAIL;
        for (int32_t i = 0; i < rows; i++)
            for (int32_t j = 0; j < cols; j++) a[i][j] = ma(i + 1, j + 1);
        for (int32_t j = 0; j < cols; j++) {
            w[j] = mw(j + 1);
            for (int32_t k = 0; k < cols; k++) v[j][k] = mv(j + 1, k + 1);
        }
        return gwNLib::NL_OK;
    } catch (const Standard_Failure&) {
        return gwNLib::NL_FAIL;
    }
}

short M_svdsbf(double** u, const double* w, double** v, int32_t rows, int32_t cols,
               const double* b, double* x) {
    if (!u || !w || !v || !b || !x || cols < 1 || rows < cols) return gwNLib::NL_FAIL;
    try {
        math_Matrix mu(1, rows, 1, cols), mv(1, cols, 1, cols);
        math_Vector mw(1, cols), mb(1, rows), mx(1, cols);
        double wmax = 0;
        for (int32_t j = 0; j < cols; j++) wmax = std::max(wmax, std::fabs(w[j]));
        // Singular values at rounding level are dropped, which gives the minimum-norm solution
        // of a rank-deficient system instead of a huge one.
        double cut = wmax * 1e-12 * rows;
        for (int32_t i = 0; i < rows; i++) {
            mb(i + 1) = b[i];
            for (int32_t j = 0; j < cols; j++) mu(i + 1, j + 1) = u[i][j];
        }
        for (int32_t j = 0; j < cols; j++) {
            mw(j + 1) = std::fabs(w[j]) > cut ? w[j] : 0.0;
            for (int32_t k = 0; k < cols; k++) mv(j + 1, k + 1) = v[j][k];
        }
        SVD_Solve(mu, mw, mv, mb, mx);
        for (int32_t j = 0; j < cols; j++) x[j] = mx(j + 1);
        return gwNLib::NL_OK;
    } catch (const Standard_Failure&) {
        return gwNLib::NL_FAIL;
    }
}
