// The height-field tool: the picture read and turned grey, the values linked to the picture's
// and the grid's proportions, the sampling through a box filter, the surface or mesh written
// from the samples, the rescaling of typed sizes, the drawn box, and the private data.
#include "tools/surfaces/MT_HeightField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglGridTriMesh.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr uint32_t kHeightFieldNameText = 16117, kUnreadablePictureText = 16118;
constexpr int32_t kTriMeshKind = 7;
// The lower bound of each typed size and of each coordinate of the corner handle.
constexpr double kSmallestSize = 0.1;
// Private data after the picture's name: three sizes and the two grey bytes in 4-byte fields.
constexpr uint64_t kSizesAndGreyBytes = 3 * 8 + 2 * 4;

const kglCurveToolClass heightFieldClass{MT_HeightField::kToolId, kHeightFieldNameText, 0, "icoHeightField", 0,
                                         MT_HeightField::kToolId, 1, false, false, false, 0, kglCurveToolSurfaceKind,
                                         MT_KIND_CURVE, kglSurfacesGroupText};

// The grey value of a pixel's bytes: red weighted 0.3, green 0.59, blue 0.11, truncated.
uint8_t Grey(const uint8_t* pixel, bool blueFirst)
{
    // Red and blue trade byte places for BGR pictures; for example bytes 200, 100, 50 in RGB give
    // 60 + 59 + 5.5 = 124.5, stored as 124.
    const double red = pixel[blueFirst ? 2 : 0], green = pixel[1], blue = pixel[blueFirst ? 0 : 2];
    return uint8_t(0.3 * red + 0.59 * green + 0.11 * blue);
}

// The sum of the grey bytes of each picture row over each sample's window of columns, summed
// again down the rows: any window's sum is then the difference of two entries, so a filter of
// any size costs the same.
class WindowSums {
public:
    WindowSums(const kglImage& picture, uint32_t columns) : picture(picture), columns(columns) {}

    // x0[k] and x1[k] are the first and last pixel columns, both inclusive, of sample column k;
    // Sum reads the first row of sums when y0 is 0, so that row stands for the empty prefix.
    bool Build(const int32_t* x0, const int32_t* x1)
    {
        const int32_t w = picture.width, h = picture.height;
        if (!rowSums.SetCount(uint32_t(w) + 1, 0) || !sums.SetCount((uint32_t(h) + 1) * columns, 1))
            return false;
        for (int32_t y = 0; y < h; y++) {
            rowSums[0] = 0;
            for (int32_t x = 0; x < w; x++)
                rowSums[uint32_t(x) + 1] = rowSums[uint32_t(x)] + *picture.GetPixelPtr(x, y);
            for (uint32_t k = 0; k < columns; k++)
                sums[(uint32_t(y) + 1) * columns + k] = sums[uint32_t(y) * columns + k] + rowSums[uint32_t(x1[k]) + 1] -
                                                        rowSums[uint32_t(x0[k])];
        }
        return true;
    }
    // The sum over rows y0 to y1 of sample column k's window.
    uint64_t Sum(uint32_t k, int32_t y0, int32_t y1) const
    {
        // Rows y0 to y1 inclusive: with y0 = 3 and y1 = 5 this is entry 6 minus entry 3.
        return sums[(uint32_t(y1) + 1) * columns + k] - sums[uint32_t(y0) * columns + k];
    }

private:
    const kglImage& picture;
    uint32_t columns;
    kglFastMesh<uint64_t> rowSums;
    kglFastMesh<uint64_t> sums;
};

// A sample count from sizes, truncated; sizes a file made unusable give a count the limits
// raise again.
int32_t CountFrom(double value)
{
    // NaN or infinite values give 0, and the clamp keeps the conversion to int in range;
    // LimitSamples then raises any count below 2.
    return std::isfinite(value) ? int32_t(std::clamp(value, -1e9, 1e9)) : 0;
}

// The window of half size r about the pixel p, cut to the picture's n pixels.
std::pair<int32_t, int32_t> Window(double p, int32_t r, int32_t n)
{
    // The centre is truncated: p = 10.7, r = 3 and n = 12 give columns 7 to 11, the upper end cut
    // from 13; r = 0 gives the single pixel.
    const int64_t centre = int64_t(p);
    return {int32_t(std::max<int64_t>(centre - r, 0)), int32_t(std::min<int64_t>(centre + r, n - 1))};
}

}  // namespace

// Shared by all instances: Load sets it so the next Rebuild rereads the picture, and LeafMade
// clears it.
int32_t MT_HeightField::reloadMark = 0;

MT_HeightField::MT_HeightField() : kglCurveTool(heightFieldClass, params, PARAM_COUNT)
{
    params[FILE].label = kglLoadString(16107);
    params[FILE].type = MTP_FILE;
    params[FILE].value = &fileName;
    double* sizes[3] = {&height, &width, &length};
    // HEIGHT, WIDTH and LENGTH are taken as consecutive, their label texts following from 16108 in
    // the same order.
    for (int i = HEIGHT; i <= LENGTH; i++) {
        kglSetDoubleParam(params[i], 16108 + (i - HEIGHT), 0, sizes[i - HEIGHT], 0.1, 1.0);
        kglSetBounds(params[i], true, kSmallestSize, false, 20.0);
    }
    kglSetPointParam(params[CORNER], 16112, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &corner);
    int32_t* counts[4] = {&samplesU, &samplesV, &filterX, &filterY};
    // Sample counts start at a minimum of 2 and filter sizes at 0, both up to 30; the two filter
    // sizes start disabled.
    for (int i = SAMPLES_U; i <= FILTER_Y; i++) {
        kglSetIntParam(params[i], 16113 + (i - SAMPLES_U), counts[i - SAMPLES_U], i <= SAMPLES_V ? 2 : 0, 30);
        params[i].flags = i <= SAMPLES_V ? 0u : uint32_t(MTP_FLAG_DISABLED);
    }
    for (int i = 0; i < 5; i++)
        optionTexts[i] = kglLoadString(16102 + uint32_t(i));
    kglSetFlagsParam(params[OPTIONS], 16111, options, optionTexts, optionStates, 5);
    for (int i = 0; i < 2; i++)
        flipTexts[i] = kglLoadString(17754 + uint32_t(i));
    kglSetFlagsParam(params[FLIPS], 17756, flips, flipTexts, flipStates, 2);
}

// A new leaf lies in the view's plane through the origin of the model.
void MT_HeightField::LeafMade()
{
    reloadMark = 0;
    kglVector4 frame[3];
    server->GetViewFrame(frame, 0);
    resultLeaf->matrix.SetIdentity();
    // The leaf's frame takes the model origin and the first two axes of the view frame.
    resultLeaf->matrix.MultiplyFrame({0, 0, 0, 1}, frame[0], frame[1]);
}

// The picture is read again only when its name or the flips change, or when a model file
// brought the tool without it; the other values are linked to each other first.
kglRebuild MT_HeightField::Rebuild(int index)
{
    // A name without a picture, as when the tool came from a model file, forces a read.
    const bool unread = !fileName.IsEmpty() && !HasPicture();
    // Flips are applied to the pixels when they are read, so changing them needs a fresh read as
    // well.
    if (index == FILE || index == FLIPS || reloadMark || unread) {
        if (!LoadPicture())
            return kglRebuild::Refused;
    } else {
        FollowLinkedValues(index);
    }
    // Limits are applied after the linked values so that counts derived from sizes are held too.
    LimitSamples();
    RefreshPage();
    return Build(index);
}

// Read into a picture of its own, so that the last good picture stays when the new one fails.
bool MT_HeightField::LoadPicture()
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    if (fileName.IsEmpty()) {
        // An empty name leaves no picture, and Build then writes the flat two-by-two corners.
        picture.New();
    } else {
        kglImage read;
        // Names are resolved against the textures folder, matching the relative form Save writes.
        const char16_t* path = kglMakeAbsolutePath(fileName.GetBuffer(), kglGetFolder(KGL_FOLDER_TEXTURES));
        if (!kglImageRead(read, kglNativePath(path).c_str(), 0xFFFFFFFF)) {
            const std::u16string text = kglFormatWide(kglLoadString(kUnreadablePictureText), fileName.GetBuffer());
            server->MessageBox(int(kToolId), text.c_str(), 0);
            // The name goes back to the last one Build accepted, and the picture held before
            // stays.
            fileName = lastGoodName;
            RefreshPage();
            return false;
        }
        picture = read;
        MakeGrey();
        // Flipping follows the grey conversion because FlipGrey moves only the grey byte.
        FlipGrey();
    }
    if (HasPicture()) {
        // The length follows the picture's shape: width 10 and a 400 by 300 picture give length
        // 7.5, and 20 columns of samples give 15 rows.
        length = width * picture.height / picture.width;
        corner.y = length;
        samplesV = CountFrom(samplesU * (length / width));
    }
    // Recording the sizes just set makes the next Rescale start from a ratio of 1.
    builtWidth = width;
    builtLength = length;
    builtHeight = height;
    return true;
}

void MT_HeightField::MakeGrey()
{
    uint8_t darkest = 255, brightest = 0;
    const bool blueFirst = picture.format == kglImage_BGR;
    picture.LockPixels();
    for (int32_t y = 0; y < picture.height; y++)
        for (int32_t x = 0; x < picture.width; x++) {
            uint8_t* pixel = picture.GetPixelPtr(x, y);
            pixel[0] = Grey(pixel, blueFirst);
            darkest = std::min(darkest, pixel[0]);
            brightest = std::max(brightest, pixel[0]);
        }
    picture.UnlockPixels();
    gmin = darkest;
    // Sample maps greys from gmin over grange to the height: darkest 40 and brightest 200 give a
    // range of 160.
    grange = uint8_t(brightest - darkest);
}

void MT_HeightField::FlipGrey()
{
    const int32_t w = picture.width, h = picture.height;
    picture.LockPixels();
    // Only the grey byte of each pixel moves; an odd middle row or column stays in place.
    if (flips[UPSIDE_DOWN])
        for (int32_t y = 0; y < h / 2; y++)
            for (int32_t x = 0; x < w; x++)
                std::swap(*picture.GetPixelPtr(x, y), *picture.GetPixelPtr(x, h - 1 - y));
    if (flips[MIRROR])
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w / 2; x++)
                std::swap(*picture.GetPixelPtr(x, y), *picture.GetPixelPtr(w - 1 - x, y));
    picture.UnlockPixels();
}

void MT_HeightField::FollowLinkedValues(int index)
{
    const bool shaped = HasPicture();
    const double w = picture.width, h = picture.height;
    auto gridFromU = [&] {
        if (shaped && options[KEEP_GRID_SHAPE])
            samplesV = CountFrom(samplesU * length / width);
    };
    auto gridFromV = [&] {
        if (shaped && options[KEEP_GRID_SHAPE])
            samplesU = CountFrom(samplesV * width / length);
    };
    switch (index) {
        case CORNER:
            if (shaped && options[KEEP_PICTURE_SHAPE]) {
                // The axis dragged further from the built size leads and the other follows the
                // picture's shape: built 10 by 7.5, picture 400 by 300, corner dragged to (12, 8)
                // gives 0.5 < 2, so y becomes 12 · 300 / 400 = 9.
                if (corner.y - builtLength < corner.x - builtWidth)
                    corner.y = corner.x * h / w;
                else
                    corner.x = corner.y * w / h;
            }
            // The bounds set on the typed sizes do not hold for the handle, so each coordinate is
            // raised here.
            corner.x = std::max(corner.x, kSmallestSize);
            corner.y = std::max(corner.y, kSmallestSize);
            corner.z = std::max(corner.z, kSmallestSize);
            width = corner.x, length = corner.y, height = corner.z;
            gridFromU();
            break;
        case WIDTH:
            corner.x = width;
            if (shaped && options[KEEP_PICTURE_SHAPE])
                corner.y = length = width * h / w;
            gridFromU();
            break;
        case LENGTH:
            corner.y = length;
            if (shaped && options[KEEP_PICTURE_SHAPE])
                corner.x = width = length * w / h;
            gridFromV();
            break;
        case HEIGHT: corner.z = height; break;
        case SAMPLES_U: gridFromU(); break;
        case SAMPLES_V: gridFromV(); break;
        case OPTIONS:
            // One sample per pixel; the typed counts are disabled while this option is on, and the
            // filter sizes while they come from the spacing.
            if (options[PIXEL_SAMPLES])
                samplesU = picture.width, samplesV = picture.height;
            for (int i : {SAMPLES_U, SAMPLES_V})
                server->SetParamState(this, i, !options[PIXEL_SAMPLES]);
            for (int i : {FILTER_X, FILTER_Y})
                server->SetParamState(this, i, !options[FILTER_FROM_SPACING]);
            break;
        default: break;
    }
}

// Counts and filter sizes may come from a model file: they are held to what can be built
// before anything is allocated for them.
void MT_HeightField::LimitSamples()
{
    const uint32_t w = uint32_t(std::max(picture.width, 0)), h = uint32_t(std::max(picture.height, 0));
    samplesU = std::clamp(samplesU, 2, int32_t(kglMostNetPoints));
    samplesV = std::clamp(samplesV, 2, int32_t(kglMostNetPoints));
    if (options[FILTER_FROM_SPACING]) {
        // Half the pixel spacing: 400 pixels and 21 samples give 400 / 20 / 2 = 10; the clamp
        // above keeps the divisor at least 1.
        filterX = int32_t(w / uint32_t(samplesU - 1) / 2);
        filterY = int32_t(h / uint32_t(samplesV - 1) / 2);
    }
    // The cap on filter sizes also holds for values read from a file.
    filterX = std::clamp(filterX, 0, kglImage::MaxSide);
    filterY = std::clamp(filterY, 0, kglImage::MaxSide);
}

kglRebuild MT_HeightField::Build(int index)
{
    // Size changes scale the existing points instead of resampling, as long as the built sizes are
    // positive for the ratios in Rescale.
    const bool sized = index >= HEIGHT && index <= CORNER;
    kglFastMesh<kglVector4>* existing = ResultPoints();
    if (sized && existing && builtWidth > 0 && builtLength > 0 && builtHeight > 0) {
        Rescale(index, *existing);
    } else {
        resultLeaf->SendKernel(LK_MSG_RESET);
        kglFastMesh<kglVector4> points;
        // Without a picture the result is a flat rectangle of two by two points.
        const uint32_t nu = HasPicture() ? uint32_t(samplesU) : 2, nv = HasPicture() ? uint32_t(samplesV) : 2;
        const bool built = HasPicture() ? Sample(points, nu, nv) : FlatCorners(points);
        kglLKLD_TriMesh* mesh = Mesh();
        // A triangle-mesh leaf gets the grid as triangles and any other leaf gets a surface; a
        // failure resets the leaf and refuses the rebuild.
        if (!built || !(mesh ? kglGridToTriMesh(*mesh, points, nu, nv) : WriteSurface(points, nu, nv))) {
            resultLeaf->SendKernel(LK_MSG_RESET);
            return kglRebuild::Refused;
        }
    }
    // A rebuild of everything (index -1) or of the file also makes this name the one a failed read
    // returns to and Save writes.
    if (index == FILE || index == -1) {
        server->RedrawViews();
        lastGoodName = fileName;
    }
    // Built sizes are updated only for what this rebuild changed, so that later Rescale ratios
    // refer to the points as they now stand.
    if (index == HEIGHT || index == CORNER || index == -1)
        builtHeight = height;
    if (index == WIDTH || index == LENGTH || index == CORNER || index == -1)
        builtWidth = width, builtLength = length;
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

// A picture of one grey has no range: its samples all stand at height 0.
bool MT_HeightField::Sample(kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv) const
{
    const int32_t w = picture.width, h = picture.height;
    // Sample spacing in pixels, with nu and nv at least 2: 400 pixels and 21 samples give 19.95.
    const double sx = double(w - 1) / (nu - 1), sy = double(h - 1) / (nv - 1);
    kglFastMesh<int32_t> x0, x1;
    if (!points.SetCount(nu * nv, 0) || !x0.SetCount(nu, 0) || !x1.SetCount(nu, 0))
        return false;
    for (uint32_t k = 0; k < nu; k++)
        std::tie(x0[k], x1[k]) = Window(k * sx, filterX, w);
    WindowSums sums(picture, nu);
    if (!sums.Build(x0.begin(), x1.begin()))
        return false;
    // grange is 0 for a picture of one grey, and zScale 0 then sets every height to 0.
    const double zScale = grange ? height / grange : 0;
    for (uint32_t j = 0; j < nv; j++) {
        const double py = j * sy;
        const auto [y0, y1] = Window(py, filterY, h);
        // The last row sits at the full length; the others at py · length / h.
        const double y = j + 1 == nv ? length : py * length / h;
        for (uint32_t k = 0; k < nu; k++) {
            // The pixel count of the clipped window, so that windows cut at the picture's edge
            // still average correctly.
            const double pixels = double(x1[k] - x0[k] + 1) * (y1 - y0 + 1);
            const double grey = double(sums.Sum(k, y0, y1)) / pixels;
            const double x = k + 1 == nu ? width : k * sx * width / w;
            // Grey 120 with gmin 40, grange 160 and height 2 gives z = 80 · 2 / 160 = 1; points
            // run row by row, k across and j down.
            points[j * nu + k] = {x, y, (grey - gmin) * zScale, 1};
        }
    }
    return true;
}

bool MT_HeightField::WriteSurface(const kglFastMesh<kglVector4>& points, uint32_t nu, uint32_t nv)
{
    auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!surface || !surface->mshPoints.SetCount(points.GetCount(), 0))
        return false;
    std::copy(points.begin(), points.end(), surface->mshPoints.begin());
    // A direction with only two points takes the value 2, and any other takes 3.
    return kglSetClampedNet(*surface, nu < 3 ? 2 : 3, nv < 3 ? 2 : 3, nu, nv);
}

bool MT_HeightField::FlatCorners(kglFastMesh<kglVector4>& points) const
{
    if (!points.SetCount(4, 0))
        return false;
    points[0] = {0, length, 0, 1};
    points[1] = {width, length, 0, 1};
    points[2] = {0, 0, 0, 1};
    points[3] = {width, 0, 0, 1};
    return true;
}

void MT_HeightField::Rescale(int index, kglFastMesh<kglVector4>& points) const
{
    // HEIGHT or CORNER scales z, and every other index scales x and y: width going from 10 to 12
    // multiplies x by 1.2.
    const bool heights = index == HEIGHT || index == CORNER, sizes = index != HEIGHT;
    for (kglVector4& p : points) {
        if (heights)
            p.z *= height / builtHeight;
        if (sizes) {
            p.x *= width / builtWidth;
            p.y *= length / builtLength;
        }
    }
}

kglFastMesh<kglVector4>* MT_HeightField::ResultPoints() const
{
    if (kglLKLD_TriMesh* mesh = Mesh())
        return mesh->mshVertices.GetCount() ? &mesh->mshVertices : nullptr;
    auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
    return surface ? &surface->mshPoints : nullptr;
}

bool MT_HeightField::MakesLeafKind(int32_t kind) const
{
    return kind == kglCurveToolSurfaceKind || kind == kTriMeshKind;
}

kglLKLD_TriMesh* MT_HeightField::Mesh() const
{
    // Only a leaf of the triangle-mesh kind is treated as a mesh; any other leaf gives null here.
    if (resultLeaf->kindId != kTriMeshKind)
        return nullptr;
    return reinterpret_cast<kglLKLD_TriMesh*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
}

bool MT_HeightField::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != CORNER)
        return false;
    position = corner;
    return true;
}

// The box the relief fills.
void MT_HeightField::DrawFeedback(kglLorix& d, kglWorld& world)
{
    d.PushMatrix();
    // The box is drawn in the placement frame: the top and bottom outlines, then the four vertical
    // edges.
    d.MultMatrix(placement);
    world.BeginHighlight(5);
    const float w = float(width), l = float(length), h = float(height);
    for (float z : {h, 0.0f}) {
        d.BeginPrimitive(kglLX_LineLoop, 4);
        d.AddVertex3(0, 0, z);
        d.AddVertex3(w, 0, z);
        d.AddVertex3(w, l, z);
        d.AddVertex3(0, l, z);
        d.EndPrimitive();
    }
    d.BeginPrimitive(kglLX_Lines, 8);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, l}, {0.0f, l}}) {
        d.AddVertex3(x, y, 0);
        d.AddVertex3(x, y, h);
    }
    d.EndPrimitive();
    world.EndHighlight();
    d.PopMatrix();
}

void MT_HeightField::DrawHandles(kglLorix& d, kglWorld& world)
{
    d.PushMatrix();
    d.MultMatrix(placement);
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, CORNER, corner);
    world.EndHighlight();
    d.PopMatrix();
}

intptr_t MT_HeightField::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // The list of size parameters ends with -1.
    static const int32_t kLengthParams[4] = {HEIGHT, WIDTH, LENGTH, -1};
    switch (message) {
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        case MT_MSG_SAVE_DATA: return Save(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return Load(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(kLengthParams);
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_HeightField::Save(kglStream* stream) const
{
    // The name stored is lastGoodName, relative to the textures folder, so a picture that failed
    // to read is never written.
    const kglString name(kglMakeRelativePath(lastGoodName.GetBuffer(), kglGetFolder(KGL_FOLDER_TEXTURES)));
    // The grey bytes are widened to 4-byte fields, the layout kSizesAndGreyBytes counts on
    // loading.
    const int32_t grey[2] = {gmin, grange};
    return kglStreamWriteString(stream, name, 1, 4) && kglWriteToolDoubles(stream, &builtWidth, 1) &&
           kglWriteToolDoubles(stream, &builtLength, 1) && kglWriteToolDoubles(stream, &builtHeight, 1) &&
           kglStreamWriteInt32(stream, grey[0]) && kglStreamWriteInt32(stream, grey[1]);
}

// Nothing changes unless the whole record is there.
intptr_t MT_HeightField::Load(kglStream* stream)
{
    kglString name;
    double sizes[3];
    int32_t grey[2];
    // The chunk must hold the sizes and grey bytes before any of them is read, so a short record
    // leaves the tool untouched.
    if (!kglStreamReadString(stream, name, 1, 4) || !kglChunkHolds(stream, kSizesAndGreyBytes) ||
        !kglReadToolDoubles(stream, sizes, 3) || !kglStreamReadInt32(stream, &grey[0]) ||
        !kglStreamReadInt32(stream, &grey[1]))
        return 0;
    fileName = name;
    lastGoodName = name;
    builtWidth = sizes[0], builtLength = sizes[1], builtHeight = sizes[2];
    // Values from the file are cut to bytes.
    gmin = uint8_t(grey[0]), grange = uint8_t(grey[1]);
    // Marks the picture for a fresh read at the next Rebuild, since only its name was stored.
    reloadMark = 1;
    return 1;
}
