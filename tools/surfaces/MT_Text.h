// The text outline tool: a string turned into the glyph contours of an installed font, as free
// curves or as the trim loops of a plane behind the text, scaled to a height and placed in the
// view frame. The font record travels with the tool in the model file.
#pragma once

#include "core/kglStringList.h"
#include "core/kglString.h"
#include "scene/kglFontDesc.h"
#include "tools/surfaces/kglSurfaceTool.h"

class kglLKLD_NurbsCurveDesc;
class kglOutlineFont;
struct kglGlyphRun;

// The font dialog of the user interface: edits the record and answers non-zero when the user
// accepts. The shell installs it; without one (headless) the font button does nothing.
using kglChooseFontHook = int (*)(kglLogFont& font);
void kglSetChooseFontHook(kglChooseFontHook hook);

class MT_Text final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 64;
    enum Param { TEXT, HEIGHT, FONT, MODE, UNUSED, HEIGHT_HANDLE, SCRIPT, PARAM_COUNT };
    // Trim loops of a plane, or free curves (both later items).
    enum Mode { PLANE, CURVES, CURVES_TOO };
    // The bytes of the font record in the model file.
    static constexpr uint32_t kSavedFontBytes = 124;

    MT_Text();

    kglMTParameter params[PARAM_COUNT];
    kglString text;
    double unused = 1.0;
    kglLogFont font{};
    double height = 5.0;
    kglVector4 heightHandle{0, 5, 0, 1};
    const char16_t* modeTexts[3];
    int32_t modeStates[3] = {1, 1, 1};
    int32_t mode[3] = {0, 1, 0};
    kglStringList scripts;
    // The character sets behind the script list's entries.
    kglFastMesh<unsigned char> charsets;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Text; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override { FillScripts(); }
    void LeafGiven() override { FillScripts(); }
    // The result is curves, or a surface spanning them.
    bool MakesLeafKind(int32_t kind) const override
    {
        return kind == kglCurveToolCurveKind || kind == kglCurveToolSurfaceKind;
    }

    Mode SelectedMode() const;
    void FillScripts();
    void ChooseFont();
    // The result leaf of the kind the mode needs, emptied; a leaf of the other kind is
    // replaced in its group. Null when no leaf can be made.
    kglLeaf* EmptyResult(int32_t kind);
    // The outlines of the text; false when a glyph or a curve cannot be made (what was made stays).
    bool AddOutlines(const kglOutlineFont& face);
    // A new curve for a run of the character's glyph: a trim of the plane or a free curve.
    kglLKLD_NurbsCurveDesc* NewCurve(std::u16string_view character);
    bool WriteRun(kglLKLD_NurbsCurveDesc& curve, const kglGlyphRun& run, double pen, double scale);
    // Spreads the trims over the middle of the unit square and the plane over the text with an
    // eighth to spare on each side; an empty plane is removed.
    void SpanPlane();
    int SaveFont(kglStream* stream) const;
    int LoadFont(kglStream* stream);
};
