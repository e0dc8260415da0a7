// A surface description's trim curves walked into loops and handed to its kglNURBS surface as
// trim data, the curve records and loop lists kept alive for as long as the surface draws or
// tessellates with them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBSTrimData.h"

class kglLKLD_NurbsSurfDesc;
class kglNURBS;

class kglSurfDescTrimData {
public:
    using CurveSteps = std::function<uint32_t(const kglLKLD_NurbsCurveDesc&)>;

    kglSurfDescTrimData();
    ~kglSurfDescTrimData();
    kglSurfDescTrimData(const kglSurfDescTrimData&) = delete;
    kglSurfDescTrimData& operator=(const kglSurfDescTrimData&) = delete;

    // The description's chains (with markedOnly only those whose every curve carries the trim
    // mark) as the surface's trim data: one curve record per trim curve in loop order, copied and
    // closed when periodic, else borrowing the trim curve's arrays, stepped as steps says; a
    // degenerate trim curve stays an empty record. Nothing is installed for a description
    // without loops. False when the records cannot be allocated.
    bool Install(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, int markedOnly, const CurveSteps& steps);

private:
    kglLKLD_NurbsCurveLoops loops;
    std::unique_ptr<kglNURBS[]> curves;
    kglNURBSTrimData data;
};
