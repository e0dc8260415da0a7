// The height-field tool: a picture's grey values, sampled on a regular grid and smoothed by a
// box filter, become the heights of a surface of given width, length and height; without a
// picture a flat rectangle. A triangle-mesh leaf handed over by the model file gets the same
// samples as a mesh.
#pragma once

#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "kits/img/kglImage.h"
#include "tools/curves/kglCurveTool.h"

class kglLKLD_TriMesh;

class MT_HeightField final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 73;
    enum Param { FILE, HEIGHT, WIDTH, LENGTH, CORNER, SAMPLES_U, SAMPLES_V, FILTER_X, FILTER_Y, OPTIONS, FLIPS,
                 PARAM_COUNT };
    enum Option { KEEP_PICTURE_SHAPE, KEEP_GRID_SHAPE, UNUSED, PIXEL_SAMPLES, FILTER_FROM_SPACING };
    enum Flip { MIRROR, UPSIDE_DOWN };

    MT_HeightField();

    kglMTParameter params[PARAM_COUNT];
    // Applied to the drawing only; nothing changes it.
    kglMatrix44 placement;
    double width = 10.0, length = 10.0, height = 1.0;
    kglVector4 corner{10, 10, 1, 1};  // (width, length, height)
    int32_t samplesU = 20, samplesV = 20;
    int32_t filterX = 0, filterY = 0;  // half sizes of the box filter, pixels
    uint8_t gmin = 0, grange = 0;      // of the picture's grey values
    // The sizes the current result was built with.
    double builtWidth = 10.0, builtLength = 10.0, builtHeight = 1.0;
    // The picture, its first byte of every pixel turned to grey once read.
    kglImage picture;
    kglString fileName;
    kglString lastGoodName;
    const char16_t* optionTexts[5];
    int32_t optionStates[5] = {1, 1, 0, 0, 1};
    int32_t options[5] = {1, 1, 0, 0, 1};
    const char16_t* flipTexts[2];
    int32_t flipStates[2] = {1, 1};
    int32_t flips[2] = {0, 0};

    // Set by reading a model file: until the next tool is started every recompute reads the
    // picture again, which a model file does not hold.
    static int32_t reloadMark;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_HeightField; }
    // A surface, or a triangle mesh given the samples as its vertices.
    bool MakesLeafKind(int32_t kind) const override;
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override;

    bool HasPicture() const { return picture.pixels && picture.width > 0 && picture.height > 0; }
    // Reads the picture and turns it grey; false, with the name back at the last good one, when
    // it cannot be read.
    bool LoadPicture();
    void MakeGrey();
    void FlipGrey();
    void FollowLinkedValues(int index);
    // Sample counts and filter sizes within what the picture and memory allow.
    void LimitSamples();
    kglRebuild Build(int index);
    // The samples row by row, u fastest; false when memory fails.
    bool Sample(kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv) const;
    // The rectangle's corners without a picture: the far row first, as a 2 x 2 grid.
    bool FlatCorners(kglFastMesh<kglVector4>& points) const;
    bool WriteSurface(const kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv);
    void Rescale(int index, kglFastMesh<kglVector4>& points) const;
    // The points of the result, or null when the leaf holds none.
    kglFastMesh<kglVector4>* ResultPoints() const;
    kglLKLD_TriMesh* Mesh() const;
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
};
