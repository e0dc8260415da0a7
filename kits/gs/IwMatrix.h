// Dense matrices of the geometry kit and their linear solver.
#pragma once

#include "kits/gs/IwKit.h"

class IwMatrix {
public:
    IwMatrix(ULONG rows, ULONG cols) : rows(rows), cols(cols), items(size_t(rows) * cols, 0.0) {}
    double& operator()(ULONG r, ULONG c) { return items[size_t(r) * cols + c]; }
    double operator()(ULONG r, ULONG c) const { return items[size_t(r) * cols + c]; }
    ULONG GetRows() const { return rows; }
    ULONG GetCols() const { return cols; }
    // x of this x = b for a square matrix, by Gaussian elimination with pivoting; a singular
    // matrix answers IW_ERR_BAD_DATA.
    IwStatus SolveLinearSystem(const IwTA<double>& b, IwTA<double>& x) const;

private:
    ULONG rows, cols;
    std::vector<double> items;
};
