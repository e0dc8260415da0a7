// The text outline tool: parameters, the font record and its script list, and the outlines
// written as free curves or as trims of a plane.
#include "tools/surfaces/MT_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglFontCharsets.h"
#include "tools/surfaces/kglOutlineFont.h"

namespace {

constexpr uint32_t kTextNameText = 15332, kCurveNameText = 15345;
// The code page whose character set a new font record asks for: the ANSI page of the program.
constexpr uint32_t kAnsiCodePage = 1252;
constexpr uint8_t kOutlineFontsOnly = 7;
// The plane reaches this share of the text's extent beyond it on each side, so the trims lie in
// the middle of its unit square from 0.1 to 0.9.
constexpr double kPlaneMargin = 0.125;
constexpr double kTrimLow = 0.1, kTrimSpan = 0.8;
constexpr uint32_t kTrimNotice = 2;
constexpr int32_t kCreateCurve = 0;

const kglCurveToolClass textClass{MT_Text::kToolId, kTextNameText, kglPrimitivesSubgroupText, "icoText", 0,
                                  MT_Text::kToolId, 1, true, false, true, 0, kglCurveToolCurveKind,
                                  MT_KIND_SURFACE, kglSurfacesGroupText};

kglChooseFontHook chooseFont = nullptr;

// The text's characters one by one, surrogate pairs kept together.
std::vector<std::u16string_view> Characters(const kglString& text)
{
    std::vector<std::u16string_view> out;
    const std::u16string_view all(text.GetBuffer() ? text.GetBuffer() : u"", text.GetLength());
    for (size_t i = 0; i < all.size();) {
        const bool pair = all[i] >= 0xD800 && all[i] < 0xDC00 && i + 1 < all.size() && all[i + 1] >= 0xDC00 &&
                          all[i + 1] < 0xE000;
        out.push_back(all.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    return out;
}

char32_t CodePoint(std::u16string_view c)
{
    return c.size() == 2 ? 0x10000 + ((char32_t(c[0]) - 0xD800) << 10) + (char32_t(c[1]) - 0xDC00) : char32_t(c[0]);
}

}  // namespace

void kglSetChooseFontHook(kglChooseFontHook hook)
{
    chooseFont = hook;
}

// Each parameter points at a member field, so the page edits text, height, unused, heightHandle,
// mode and scripts in place.
MT_Text::MT_Text() : kglSurfaceTool(textClass, params, PARAM_COUNT)
{
    text.Set(kglLoadString(kTextNameText));
    font.lfCharSet = kglCharsetFromCodePage(kAnsiCodePage);
    font.lfOutPrecision = kOutlineFontsOnly;
    // Six units copy the face name together with its terminating zero.
    std::copy_n(u"Arial", 6, font.lfFaceName);
    params[TEXT].label = kglLoadString(15336);
    params[TEXT].prompt = kglLoadString(kTextNameText);
    params[TEXT].type = MTP_STRING;
    params[TEXT].value = &text;
    kglSetDoubleParam(params[HEIGHT], 15341, 0, &height, 0.1, 1.0);
    kglSetBounds(params[HEIGHT], true, 0, false, 20);
    kglSetButtonParam(params[FONT], 15338);
    for (int k = 0; k < 3; k++)
        modeTexts[k] = kglLoadString(15333 + uint32_t(k));
    // The choice writes into mode; its initial {0, 1, 0} makes a new tool start in CURVES mode.
    kglSetChoiceParam(params[MODE], 15339, mode, modeTexts, modeStates, 3);
    kglSetDoubleParam(params[UNUSED], 15340, MTP_FLAG_DISABLED, &unused, 0.1, 1.0);
    kglSetBounds(params[UNUSED], false, -10, false, 10);
    // The hidden handle is tied to HEIGHT; Rebuild turns its position into the height.
    kglSetPointParam(params[HEIGHT_HANDLE], 15342, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &heightHandle, HEIGHT);
    params[SCRIPT].label = kglLoadString(20450);
    params[SCRIPT].type = MTP_LIST;
    params[SCRIPT].value = &scripts;
    params[SCRIPT].singleChoice = 1;
}

MT_Text::Mode MT_Text::SelectedMode() const
{
    // PLANE takes precedence over CURVES_TOO, and CURVES is the fallback when neither flag is set.
    return mode[PLANE] ? PLANE : mode[CURVES_TOO] ? CURVES_TOO : CURVES;
}

void MT_Text::FillScripts()
{
    // The script list's entries and charsets stay index for index; Rebuild maps a selected entry k
    // to charsets[k].
    kglOutlineFont face;
    charsets.SetCount(0, 0);
    // A face that does not open leaves charsets empty, so the list is built from no sets.
    if (face.Open(font))
        kglCollectFontCharsets(face.CodePageBits(), face.IsOutline(), font.lfCharSet, charsets);
    kglRemoveDuplicateBytes(charsets);
    kglFillScriptList(scripts, charsets, font.lfCharSet);
}

void MT_Text::ChooseFont()
{
    // The dialog edits a copy, so a missing hook or a cancelled dialog leaves the record
    // untouched.
    kglLogFont chosen = font;
    if (!chooseFont || !chooseFont(chosen))
        return;
    // The last of the 32 name units is forced to zero whatever the dialog wrote.
    chosen.lfFaceName[31] = 0;
    font = chosen;
    FillScripts();
    RefreshPage();
}

// Parameter-specific edits come first, then the result is emptied and rebuilt; a non-finite height
// or a face that does not open gives an empty leaf that still counts as Rebuilt.
kglRebuild MT_Text::Rebuild(int index)
{
    if (index == FONT)
        ChooseFont();
    if (index == SCRIPT)
        for (uint32_t k = 0; k < charsets.GetCount(); k++)
            if (scripts.IsSelected(k))
                font.lfCharSet = charsets[k];
    if (index == HEIGHT_HANDLE)
        height = kglLength3(heightHandle);
    // The handle is then put back straight above the origin, so it always matches the height.
    heightHandle = {0, height, 0, 1};
    const Mode chosen = SelectedMode();
    // Refused only when no leaf of the needed kind can be made.
    if (!EmptyResult(chosen == PLANE ? kglCurveToolSurfaceKind : kglCurveToolCurveKind))
        return kglRebuild::Refused;
    kglOutlineFont face;
    if (!std::isfinite(height) || !face.Open(font))
        return kglRebuild::Rebuilt;
    // In plane mode the outlines become trims of the surface, so without one the leaf stays empty.
    if (chosen == PLANE && !Surface())
        return kglRebuild::Rebuilt;
    // A failed glyph or curve still leaves the outlines made so far, and SpanPlane runs over them.
    AddOutlines(face);
    if (chosen == PLANE)
        SpanPlane();
    return kglRebuild::Rebuilt;
}

kglLeaf* MT_Text::EmptyResult(int32_t kind)
{
    // Cleared on every call, so NewCurve makes free curves unless surface is set again afterwards.
    surface = nullptr;
    if (resultLeaf->kindId != kind) {
        kglLeaf* made = kglNewLeafByKind(kind);
        if (!made)
            return nullptr;
        kglLeaf* old = resultLeaf;
        made->name = old->name;
        made->matrix = old->matrix;
        // Name, matrix and copied content move to the new leaf before it takes the old one's place
        // in its group.
        made->Send(NODE_MSG_COPY_FROM, old, 2);
        if (kglNode* group = old->parent)
            group->Send(NODE_MSG_REPLACE_CHILD, group->GetChildIndex(old), made);
        old->producer = nullptr;
        made->producer = this;
        resultLeaf = made;
        // The old leaf is deleted only after the group and the producer link point at the new one.
        old->Delete();
    }
    // Both paths end with the kernel reset, so the leaf is empty whether or not it was replaced.
    resultLeaf->SendKernel(LK_MSG_RESET);
    return resultLeaf;
}

bool MT_Text::AddOutlines(const kglOutlineFont& face)
{
    // Font units to model units; e.g. height 5 over 2048 units per em gives about 0.00244 per
    // unit.
    const double scale = height / face.UnitsPerEm();
    double pen = 0;
    std::vector<kglGlyphContour> contours;
    for (std::u16string_view character : Characters(text)) {
        double advance = 0;
        // One failing glyph stops the remaining characters.
        if (!face.Glyph(CodePoint(character), contours, advance))
            return false;
        for (const kglGlyphContour& contour : contours)
            for (const kglGlyphRun& run : contour) {
                kglLKLD_NurbsCurveDesc* curve = NewCurve(character);
                if (!curve || !WriteRun(*curve, run, pen, scale))
                    return false;
            }
        // The pen advances in font units; WriteRun scales the pen and the points together.
        pen += advance;
    }
    return true;
}

kglLKLD_NurbsCurveDesc* MT_Text::NewCurve(std::u16string_view character)
{
    kglLKLD_NurbsCurveDesc* curve = nullptr;
    if (surface) {
        // A trim is appended to the surface's trim list; if the append fails the new curve is
        // deleted and no curve is returned.
        curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_CREATE_DESC, kCreateCurve));
        if (curve && !surface->lkldTrims.Append(curve)) {
            delete curve;
            return nullptr;
        }
    } else {
        curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    }
    if (!curve)
        return nullptr;
    // E.g. the character A gives the name 'A' followed by a space and the loaded suffix.
    std::u16string name = u"'";
    name.append(character).append(u"' ");
    if (const char16_t* suffix = kglLoadString(kCurveNameText))
        name += suffix;
    curve->strName.Set(name);
    if (surface) {
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
        // The notice carries the curve's entity index in the surface data, or -1 without that
        // data.
        resultLeaf->Send(NODE_MSG_NOTIFY, kTrimNotice, resultLeaf, curve, data ? data->GetEntityIndex(curve) : -1);
    }
    return curve;
}

bool MT_Text::WriteRun(kglLKLD_NurbsCurveDesc& curve, const kglGlyphRun& run, double pen, double scale)
{
    const auto count = uint32_t(run.points.size());
    // The clamped knot vector is sized from the point count and the run's order.
    if (!curve.mshPoints.SetCount(count, 0) || !kglSetClampedKnots(curve.mshKnots, count, uint32_t(run.order)) ||
        !kglClearPointFlags(curve))
        return false;
    for (uint32_t i = 0; i < count; i++)
        curve.mshPoints[i] = {(run.points[i].x + pen) * scale, run.points[i].y * scale, 0, 1};
    curve.nOrder = run.order;
    return true;
}

void MT_Text::SpanPlane()
{
    kglLKLD_NurbsCurve& trims = surface->lkldTrims;
    // A text without outlines (all spaces, say) gives an empty leaf instead of a plane.
    if (trims.mshpCurves.GetCount() == 0) {
        EmptyResult(kglCurveToolSurfaceKind);
        return;
    }
    // Bounding box of the control points in x and y, taken before the trims are remapped.
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const kglLKLD_NurbsCurveDesc* curve : trims.mshpCurves)
        for (const kglVector4& p : curve->mshPoints)
            for (int k = 0; k < 2; k++) {
                low[k] = std::min(low[k], (&p.x)[k]);
                high[k] = std::max(high[k], (&p.x)[k]);
            }
    // A text without extent one way (a dash) spans as far that way as the other.
    double extent[2] = {high[0] - low[0], high[1] - low[1]};
    // The 1e-9 floor keeps the divisions finite when every point coincides.
    const double larger = std::max({extent[0], extent[1], 1e-9});
    for (double& e : extent)
        e = e > 0 ? e : larger;
    for (kglLKLD_NurbsCurveDesc* curve : trims.mshpCurves)
        for (kglVector4& p : curve->mshPoints)
            for (int k = 0; k < 2; k++)
                (&p.x)[k] = kTrimLow + kTrimSpan * ((&p.x)[k] - low[k]) / extent[k];
    // A 2 by 2 net of order 2 makes the plane bilinear.
    if (!surface->mshPoints.SetCount(4, 0) || !kglSetClampedNet(*surface, 2, 2, 2, 2)) {
        EmptyResult(kglCurveToolSurfaceKind);
        return;
    }
    // The margin and the trim constants must agree: with 0.125 the plane covers 1.25 extents, so
    // the text starts 0.125 / 1.25 = 0.1 into it and spans 1 / 1.25 = 0.8.
    const double from[2] = {low[0] - kPlaneMargin * extent[0], low[1] - kPlaneMargin * extent[1]};
    const double span[2] = {(1 + 2 * kPlaneMargin) * extent[0], (1 + 2 * kPlaneMargin) * extent[1]};
    for (uint32_t corner = 0; corner < 4; corner++)
        surface->mshPoints[corner] = {from[0] + span[0] * (corner & 1), from[1] + span[1] * (corner >> 1), 0, 1};
}

bool MT_Text::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{HEIGHT_HANDLE, &heightHandle}}, param, position);
}

void MT_Text::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglDrawGuideLine(d, world, kglVector4{0, 0, 0, 1}, heightHandle);
}

void MT_Text::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{HEIGHT_HANDLE, &heightHandle}});
}

intptr_t MT_Text::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // A change of the script list is reported as a change of the SCRIPT parameter.
        case MT_MSG_LIST_CHANGED: return Send(MT_MSG_CHANGED, SCRIPT);
        case MT_MSG_SAVE_DATA: return SaveFont(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return LoadFont(reinterpret_cast<kglStream*>(a));
        default: return DefaultProc(message, a, b);
    }
}

int MT_Text::SaveFont(kglStream* stream) const
{
    // 20 bytes of words, 8 flag bytes, a 32-byte ANSI name and a 64-byte wide name make the 124
    // bytes of kSavedFontBytes.
    const int32_t words[5] = {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight};
    const uint8_t bytes[8] = {font.lfItalic,    font.lfUnderline,    font.lfStrikeOut, font.lfCharSet,
                              font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
    // Zero-filled and given at most 31 characters, so the ANSI name always ends in a zero.
    char ansi[32] = {};
    const char16_t* const nameEnd = std::find(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    const std::string converted =
        kglUtf16ToAnsi(std::u16string_view(font.lfFaceName, size_t(nameEnd - font.lfFaceName)));
    std::copy_n(converted.begin(), std::min<size_t>(converted.size(), 31), ansi);
    uint16_t wide[32];
    // All 32 units are written, the unused tail included.
    std::copy(std::begin(font.lfFaceName), std::end(font.lfFaceName), wide);
    for (int32_t w : words)
        if (!kglStreamWriteInt32(stream, w))
            return 0;
    return kglStreamWrite(stream, bytes, 8) && kglStreamWrite(stream, ansi, 32) &&
           kglStreamWrite(stream, wide, 64) ? 1 : 0;
}

// The whole record is read before anything changes; the wide name is taken when it has one,
// else the ANSI one.
int MT_Text::LoadFont(kglStream* stream)
{
    int32_t words[5];
    uint8_t bytes[8];
    char ansi[32];
    uint16_t wide[32];
    // The chunk must hold the whole 124-byte record before anything is read.
    if (!kglChunkHolds(stream, kSavedFontBytes))
        return 0;
    for (int32_t& w : words)
        if (!kglStreamReadInt32(stream, &w))
            return 0;
    if (!kglStreamRead(stream, bytes, 8) || !kglStreamRead(stream, ansi, 32) || !kglStreamRead(stream, wide, 64))
        return 0;
    kglLogFont read{words[0], words[1], words[2], words[3], words[4], bytes[0], bytes[1],
                    bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], {}};
    std::copy(std::begin(wide), std::end(wide), read.lfFaceName);
    read.lfFaceName[31] = 0;
    if (!read.lfFaceName[0]) {
        ansi[31] = 0;
        const std::u16string converted = kglAnsiToUtf16(ansi);
        std::copy_n(converted.begin(), std::min<size_t>(converted.size(), 31), read.lfFaceName);
    }
    // Compared before the assignment, so the script list is refilled only when the record actually
    // differs.
    const bool changed = std::memcmp(&read, &font, sizeof font) != 0;
    font = read;
    if (changed)
        FillScripts();
    return 1;
}
