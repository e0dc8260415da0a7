// libFuzzer target of the "curv" record reader: any bytes read as the record neither crash, hang
// nor leak, and whatever was read survives the operations that follow a load: validity, repair,
// loops, chains, copying and writing back.
#include "core/fuzz/FuzzInputFile.h"
#include "core/kglStream.h"
#include "nurbs/kglCurveChains.h"
#include "nurbs/kglLKLD_NurbsCurve.h"

#include <cstdint>
#include <cstdlib>

namespace {

kglStream* Open(const FuzzInputFile& file, bool write) {
    kglStream* s = write ? kglStreamOpen(file.wide.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                         KGL_FILE_ATTRIBUTE_NORMAL)
                         : kglStreamOpen(file.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                         KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!s) abort();
    return s;
}

// What a loaded curve leaf goes through: its own checks, then the tools' chain preparation.
void Exercise(kglLKLD_NurbsCurve& list, const FuzzInputFile& out) {
    list.IsValid(0);
    kglLKLD_NurbsCurveLoops loops;
    list.BuildLoops(&loops, 0);
    for (kglLKLD_NurbsCurveDesc* c : list.mshpCurves) {
        kglCurveChainWalker walk;
        walk.Init(c, 0);
        // A chain never holds more curves than the list; Next stops at the start, Rewind too.
        walk.Rewind();
        for (uint32_t n = 0; walk.Next() && n <= list.mshpCurves.GetCount(); n++) {
        }
    }
    kglLKLD_NurbsCurve copy;
    copy.Copy(&list);
    kglStream* s = Open(out, true);
    list.Write(nullptr, s);
    kglStreamClose(s);
    list.Repair();
    list.SplitAtCorners(0.001, 0, 1, nullptr);
    list.RemoveDegenerate();
    list.FindJoins(0.001, 0);
    list.MergeChains(1, 1e-7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzInputFile input{"curv.bin"};
    static FuzzInputFile output{"out.bin"};
    input.Write(data, size);
    kglStream* s = Open(input, false);
    kglStreamSetLimit(s, uint32_t(size), 1);
    kglLKLD_NurbsCurve list;
    list.Read(s, uint32_t(size));
    kglStreamClose(s);
    Exercise(list, output);
    return 0;
}
