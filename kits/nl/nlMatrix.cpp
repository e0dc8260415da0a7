// Matrix records, their product, the LU decomposition and the one-dimensional minimum, the last
// two over Open CASCADE's math package.
#include <math_BrentMinimum.hxx>
#include <math_Function.hxx>
#include <math_IntegerVector.hxx>
#include <math_Matrix.hxx>
#include <math_Recipes.hxx>
#include <Standard_Failure.hxx>

#include <cmath>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

// Leaves an empty record: no rows, no columns and a null array, which M_rmarmp rejects.
void M_inirma(rmatrix* m) {
    *m = {0, 0, nullptr};
}

// Storage comes from S_getr2d in ctx; on any failure m is left untouched.
short M_makrma(int32_t rows, int32_t cols, rmatrix* m, context* ctx) {
    if (!m || rows < 1 || cols < 1) return NL_FAIL;
    double** a = S_getr2d(rows, cols, ctx);
    if (!a) return NL_FAIL;
    *m = {rows, cols, a};
    return NL_OK;
}

short M_rmarmp(const rmatrix* a, const rmatrix* b, rmatrix* out, context* ctx) {
    if (!a || !b || !a->a || !b->a || a->cols != b->rows) return NL_FAIL;
    // The product is built in fresh storage and copied into out only at the end, so out may be the
    // same record as a or b. For example, 2×3 times 3×4 gives 2×4.
    rmatrix product;
    if (M_makrma(a->rows, b->cols, &product, ctx) != NL_OK) return NL_FAIL;
    for (int32_t i = 0; i < a->rows; i++)
        for (int32_t j = 0; j < b->cols; j++) {
            double sum = 0;
            for (int32_t k = 0; k < a->cols; k++) sum += a->a[i][k] * b->a[k][j];
            product.a[i][j] = sum;
        }
    *out = product;
    return NL_OK;
}

// On success, a is overwritten with the decomposed matrix, index receives the zero-based row
// order, and d receives the permutation sign (±1). On any failure a is unchanged, because the copy
// back happens last.
short M_ludcmp(double** a, int32_t n, int32_t* index, double* d) {
    if (!a || n < 1) return NL_FAIL;
    try {
        math_Matrix m(1, n, 1, n);
        // largest scales the singularity test. For example, with a largest entry of 1e6, every
        // pivot must exceed 1e-6 in magnitude.
        double largest = 0;
        for (int32_t i = 0; i < n; i++)
            for (int32_t j = 0; j < n; j++) {
                if (!std::isfinite(a[i][j])) return NL_FAIL;
                m(i + 1, j + 1) = a[i][j];
                largest = std::fmax(largest, std::fabs(a[i][j]));
            }
        math_IntegerVector order(1, n);
        double sign = 1;
        if (LU_Decompose(m, order, sign) != 0) return NL_FAIL;
        // Elimination of a rank-deficient matrix leaves a pivot at rounding level, not an exact
        // zero; such a pivot counts as singular.
        for (int32_t j = 1; j <= n; j++)
            if (!(std::fabs(m(j, j)) > 1e-12 * largest)) return NL_FAIL;
        for (int32_t i = 0; i < n; i++) {
            for (int32_t j = 0; j < n; j++) a[i][j] = m(i + 1, j + 1);
            if (index) index[i] = order(i + 1) - 1;
        }
        if (d) *d = sign;
        return NL_OK;
    } catch (const Standard_Failure&) {
        return NL_FAIL;
    }
}

namespace {

// The caller's function as the math package sees it; a failing call stops the search.
class nlFunction : public math_Function {
public:
    explicit nlFunction(nl_function f) : f(f) {}
    // Returns false if f fails or yields a non-finite value, so the search stops there.
    Standard_Boolean Value(const Standard_Real x, Standard_Real& fx) override {
        return f(x, &fx) == NL_OK && std::isfinite(fx);
    }

private:
    nl_function f;
};

}  // namespace

short M_minfun(double a, double b, double c, double fb, nl_function f, double tol, int method,
               double* x, double* fx) {
    // The bracket needs a < b < c, with fb already known as the value at b. Only method 0 is
    // accepted.
    if (!f || !x || !fx || method != 0 || !(a < b && b < c) || !std::isfinite(fb) || !(tol > 0))
        return NL_FAIL;
    try {
        nlFunction function(f);
        math_BrentMinimum search(tol, fb);
        search.Perform(function, a, b, c);
        if (!search.IsDone()) return NL_FAIL;
        *x = search.Location();
        *fx = search.Minimum();
        return NL_OK;
    } catch (const Standard_Failure&) {
        return NL_FAIL;
    }
}
