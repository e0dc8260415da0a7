// libFuzzer target of the application's chunks behind the world's tree in a native model file:
// any bytes read as those chunks, by a load and by a merge, under any file version word, and
// scanned for the tolerances a load takes first, neither crash, hang, leak nor read past a
// chunk, and leave only values the program can use. An input is the file's version word (four
// bytes, little-endian) followed by the bytes behind the world's tree; the documents are the
// program's own: its leaf kinds and tools, seven standard cameras and four views.
#include "UI/App/document/AppChunks.h"
#include "core/fuzz/FuzzInputFile.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglDimensionStyle.h"
#include "scene/FF_Native.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class FuzzApplication : public kglApplication {};

struct Harness {
    Harness()
    {
        kglSetBuiltInToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
        for (int i = 0; i < kAppStandardCameras; ++i) {
            kglLeaf* camera = kglGetMain()->NewLeaf(i < 6 ? 5 : 6);
            if (!camera)
                abort();
            app.cameras.Append(camera);
        }
        for (kglAppView& view : views)
            app.views.Append(&view);
        const kglMain* main = kglGetMain();
        tolerances[0] = main->tolerance;
        tolerances[1] = main->tolerance2;
        tolerances[2] = main->tolerance3;
        dims = kglDimStyle();
    }
    ~Harness()
    {
        for (kglLeaf* camera : app.cameras)
            camera->Delete();
    }

    // Each input starts from the same document.
    void Reset()
    {
        kglMain* main = kglGetMain();
        main->tolerance = tolerances[0];
        main->tolerance2 = tolerances[1];
        main->tolerance3 = tolerances[2];
        kglDimStyle() = dims;
        kglToolRegistryResetCounters();
        render = AppNewRenderOptions();
        const int shown[4] = {0, 1, 2, 6};
        for (int i = 0; i < 4; ++i)
            views[i].viewObject = app.cameras[uint32_t(shown[i])];
    }

    void Read(uint32_t versionWord, bool merge)
    {
        kglStream* stream = kglStreamOpen(input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                          KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
        if (!stream || kglStreamSeek(stream, int32_t(kglNativeMagicSize), KGL_FILE_BEGIN) != kglNativeMagicSize)
            abort();
        AppReadChunks(stream, app, render, versionWord, merge);
        kglStreamClose(stream);
    }

    // What the reads leave must be usable: tolerances the modelling code can divide by, an
    // output name within its bound, views showing standard cameras.
    void Check() const
    {
        const kglMain* main = kglGetMain();
        for (double tolerance : {main->tolerance, main->tolerance2, main->tolerance3})
            if (!(std::isfinite(tolerance) && tolerance > 0))
                abort();
        if (render.text.GetLength() > 255)
            abort();
        for (const kglAppView& view : views)
            if (app.cameras.IndexOf(view.viewObject, 0) < 0)
                abort();
    }

    FuzzInputFile input{"input.ord"};
    FuzzApplication app;
    kglAppView views[4];
    AppRenderOptions render;
    double tolerances[3];
    kglDimensionStyle dims;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (size < 4)
        return 0;
    uint32_t versionWord = 0;
    for (int i = 0; i < 4; ++i)
        versionWord |= uint32_t(data[i]) << (8 * i);
    std::vector<uint8_t> file(kglNativeMagic, kglNativeMagic + kglNativeMagicSize);
    file.insert(file.end(), data + 4, data + size);
    h.input.Write(file.data(), file.size());

    h.Reset();
    AppReadTolerances(h.input.wide.c_str());
    h.Read(versionWord, false);
    h.Read(versionWord, true);
    h.Check();
    return 0;
}
