// The lofts' parameters and answers: the per-section lists kept at the list's length through
// insertions, removals and loads, the current section shown and edited, and the private data.
#include "tools/surfaces/MT_SurfLoft.h"

#include "core/kglMem.h"
#include "core/kglStream.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"

namespace {

constexpr uint32_t kLoftNameText = 15635, kLoftSubgroupText = 9031;
constexpr uint32_t kLoftSectionsText = 15628, kLoftPositionText = 15630, kLoftPathText = 15631,
                   kLoftSamplingText = 15633, kLoftAnchorParameterText = 15634, kLoftAnchorText = 17014,
                   kLoftAngleText = 17355, kLoftFrameText = 17356, kLoftCompatibilityText = 17357,
                   kLoftToleranceText = 17354, kLoftOptionsText = 17514, kLoftSeamText = 17515,
                   kLoftSimplifyText = 17673, kLoftSimplifyToleranceText = 17674;
constexpr uint32_t kLoftOptionTexts[MT_SurfLoft_499::OPTION_COUNT] = {17513, 17516, 17517, 17519, 17521};
// Parameters appear in enum order except ANGLE (index 6), which is shown third, right after
// SECTIONS and POSITION.
const int32_t kLoftDisplayOrder[MT_SurfLoft::PARAM_COUNT] = {0, 1, 6, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13};

// The three versions share the name text, the icon and the last field; they differ in tool id and
// the two flags, which only the current version sets the other way round.
const kglSurfaceListToolClass firstLoftClass = {MT_SurfLoft::kToolId, kLoftNameText, "icoSurfLoft85", true, false, 2};
const kglSurfaceListToolClass olderLoftClass = {MT_SurfLoft_499::kToolId, kLoftNameText, "icoSurfLoft85", true, false, 2};
const kglSurfaceListToolClass currentLoftClass = {MT_SurfLoft_576::kToolId, kLoftNameText, "icoSurfLoft85", false, true,
                                                  2};

// The one filter used for both the SECTIONS and PATH inputs, admitting objects of the curve tool's
// kind.
kglLeafFilter loftCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// Fills texts[0..count-1] from consecutive string ids starting at first, so texts must hold count
// entries.
void LoadLoftTexts(const char16_t** texts, uint32_t first, int count)
{
    for (int k = 0; k < count; k++)
        texts[k] = kglLoadString(first + uint32_t(k));
}

// A count the chunk can still hold at that many bytes an entry.
bool ReadLoftCount(kglStream* stream, uint32_t bytesPerEntry, uint32_t& count)
{
    // Rejects a negative count, and any count whose entries could not fit in the bytes still left.
    // Dividing instead of multiplying keeps the test from overflowing: at 16 bytes an entry and
    // 100 bytes left, at most 6 pass.
    int32_t stored = 0;
    if (!kglStreamReadInt32(stream, &stored) || stored < 0 ||
        uint32_t(stored) > kglStreamBytesLeft(stream) / bytesPerEntry)
        return false;
    count = uint32_t(stored);
    return true;
}

// The value between the neighbours about the new entry at, and a list that ends at 1 again
// when it is appended.
bool InsertLoftPosition(kglFastMesh<double>& values, uint32_t at)
{
    // An empty list gets 0. An insert inside the list takes the midpoint of its neighbours, with 0
    // standing in before the first: {0, 0.5, 1} at 1 gives 0.25. An append adds 1 and shrinks
    // entries 1..n-1 by (n-1)/n, so {0, 0.5, 1} becomes {0, 0.333, 0.667, 1}. Entry 0 is left as
    // it is.
    const uint32_t n = values.GetCount();
    if (n == 0)
        return values.Insert(0, 0.0);
    if (at < n)
        return values.Insert(at, ((at > 0 ? values[at - 1] : 0.0) + values[at]) / 2);
    if (!values.Append(1.0))
        return false;
    for (uint32_t i = 1; i < n; i++)
        values[i] *= double(n - 1) / n;
    return true;
}

}  // namespace

// The first version registers only the parameters before OPTIONS.
MT_SurfLoft::MT_SurfLoft() : MT_SurfLoft(firstLoftClass, kFirstParamCount) {}

MT_SurfLoft::MT_SurfLoft(const kglSurfaceListToolClass& cls, int32_t count) : kglSurfaceListTool(cls, params, count)
{
    kglSetObjectParam(params[SECTIONS], kLoftSectionsText, MTP_FLAG_INPUT, loftCurveKinds);
    // The prompt is the string whose id follows the name's id; PATH is set up the same way.
    params[SECTIONS].prompt = kglLoadString(kLoftSectionsText + 1);
    params[SECTIONS].isArray = 1;
    // SECTIONS is an array parameter whose value is the tool's section list itself.
    params[SECTIONS].value = &list;
    kglSetDoubleParam(params[POSITION], kLoftPositionText, 0, &position, 0.01, 0.1);
    kglSetBounds(params[POSITION], true, 0, true, 1);
    kglSetObjectParam(params[PATH], kLoftPathText, MTP_FLAG_INPUT, loftCurveKinds);
    params[PATH].prompt = kglLoadString(kLoftPathText + 1);
    LoadLoftTexts(samplingTexts, 15625, 3);
    kglSetChoiceParam(params[SAMPLING], kLoftSamplingText, sampling, samplingTexts, samplingStates, 3);
    kglSetDoubleParam(params[ANCHOR_PARAMETER], kLoftAnchorParameterText, 0, &anchorParameter, 0.01, 0.1);
    kglSetBounds(params[ANCHOR_PARAMETER], true, 0, true, 1);
    LoadLoftTexts(anchorTexts, 17011, 3);
    kglSetChoiceParam(params[ANCHOR], kLoftAnchorText, anchor, anchorTexts, anchorStates, 3);
    kglSetDoubleParam(params[ANGLE], kLoftAngleText, 0, &angle, 1, 10);
    kglSetBounds(params[ANGLE], true, -180, true, 180);
    LoadLoftTexts(frameTexts, 17350, 2);
    kglSetChoiceParam(params[FRAME], kLoftFrameText, frame, frameTexts, frameStates, 2);
    LoadLoftTexts(compatibilityTexts, 17352, 3);
    kglSetChoiceParam(params[COMPATIBILITY], kLoftCompatibilityText, compatibility, compatibilityTexts,
                      compatibilityStates, 3);
    kglSetDoubleParam(params[COMPATIBLE_TOL], kLoftToleranceText, 0, &compatibleTolerance, 0.01, 0.1);
    // Only the lower bound of 1e-6 is switched on; the 1.0 is passed with its flag off.
    kglSetBounds(params[COMPATIBLE_TOL], true, 1e-6, false, 1.0);
}

intptr_t MT_SurfLoft::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kLoftSubgroupText));
        case MT_MSG_SELECT_ITEM: SelectSection(); return 1;
        case MT_MSG_SAVE_DATA: return Save(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return Load(reinterpret_cast<kglStream*>(a));
        // Returns the address of the order table as the integer answer.
        case MT_MSG_PARAM_ORDER: return intptr_t(kLoftDisplayOrder);
        case MT_MSG_DRAW: DrawProfiles(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

bool MT_SurfLoft::FitSectionLists()
{
    // When positions fall short, all of them are rebuilt from the indices 0..n-1 passed through
    // kglRemapValues with 0 and 1, discarding the old ones. Short angles are likewise reset to all
    // zeros. The final SetCount calls cut lists that are longer than the section list.
    const uint32_t n = list.GetCount();
    if (positions.GetCount() < n) {
        if (!positions.SetCount(n, 1))
            return false;
        for (uint32_t i = 0; i < n; i++)
            positions[i] = i;
        kglRemapValues(positions.GetItems(), int(n), 0, 1);
    }
    if (angles.GetCount() < n) {
        if (!angles.SetCount(n, 1))
            return false;
        for (double& a : angles)
            a = 0;
    }
    return positions.SetCount(n, 1) && angles.SetCount(n, 1);
}

bool MT_SurfLoft::EntryInserted(uint32_t at)
{
    // The lists are made whole for the sections before the new one, then grow with it.
    kglNode* added = list[at];
    list.Remove(at, 1);
    const bool fitted = FitSectionLists();
    list.Insert(at, added);
    if (!fitted || !InsertLoftPosition(positions, at))
        return false;
    if (angles.Insert(at, 0.0))
        return true;
    positions.Remove(at, 1);
    return false;
}

void MT_SurfLoft::EntryRemoved(uint32_t at)
{
    // The lists may trail the section list, so an index past their end is simply ignored.
    for (kglFastMesh<double>* values : {&positions, &angles})
        if (at < values->GetCount())
            values->Remove(at, 1);
}

void MT_SurfLoft::FollowedDeleted()
{
    params[PATH].value = nullptr;
    Send(MT_MSG_CHANGED, PATH);
}

void MT_SurfLoft::SelectSection()
{
    // Copies the current section's stored values into the shown POSITION and ANGLE parameters. It
    // does nothing when no section is current or the lists cannot be fitted.
    const int at = Current();
    if (at < 0 || !FitSectionLists())
        return;
    position = positions[uint32_t(at)];
    angle = angles[uint32_t(at)];
    if (server)
        server->RefreshParams(0, 0);
    Redraw();
}

void MT_SurfLoft::TakeSectionEdit(int index)
{
    // Writes an edit of the shown POSITION or ANGLE back to the current section's entry; other
    // indices are ignored here.
    const int at = Current();
    if (at < 0 || !FitSectionLists())
        return;
    if (index == POSITION)
        positions[uint32_t(at)] = position;
    if (index == ANGLE)
        angles[uint32_t(at)] = angle;
}

intptr_t MT_SurfLoft::Save(kglStream* stream) const
{
    // The count written is the length of positions, which need not match the section list's
    // length.
    const uint32_t n = positions.GetCount();
    return kglStreamWriteInt32(stream, int32_t(n)) && kglWriteToolDoubles(stream, positions.GetItems(), n) &&
           kglWriteToolDoubles(stream, angles.GetItems(), n);
}

intptr_t MT_SurfLoft::Load(kglStream* stream)
{
    uint32_t n = 0;
    // Each entry needs two doubles in the chunk, and both lists are sized before being read into.
    if (!ReadLoftCount(stream, 2 * sizeof(double), n) || !positions.SetCount(n, 1) || !angles.SetCount(n, 1))
        return 0;
    return kglReadToolDoubles(stream, positions.GetItems(), n) && kglReadToolDoubles(stream, angles.GetItems(), n);
}

MT_SurfLoft_499::MT_SurfLoft_499() : MT_SurfLoft_499(olderLoftClass, false) {}

// The older version passes false, so its 1e-8 lower bound on the simplify tolerance is off; the
// current version turns it on.
MT_SurfLoft_499::MT_SurfLoft_499(const kglSurfaceListToolClass& cls, bool lowerToleranceBound)
    : MT_SurfLoft(cls, PARAM_COUNT)
{
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(kLoftOptionTexts[k]);
    kglSetFlagsParam(params[OPTIONS], kLoftOptionsText, options, optionTexts, optionStates, OPTION_COUNT);
    kglSetDoubleParam(params[SEAM], kLoftSeamText, 0, &seam, 0.001, 0.1);
    kglSetBounds(params[SEAM], true, 0, true, 1);
    simplifyText = kglLoadString(kLoftSimplifyText);
    kglSetFlagsParam(params[SIMPLIFY], 0, &simplify, &simplifyText, &simplifyState, 1);
    kglMain* main = kglGetMain();
    // Without a main object the tolerance is 0.001, which makes the default 0.0001.
    simplifyTolerance = main ? main->GetTolerance() : 0.001;
    defaultSimplifyTolerance = simplifyTolerance * 0.1;
    // SIMPLIFY_TOL starts out disabled.
    kglSetDoubleParam(params[SIMPLIFY_TOL], kLoftSimplifyToleranceText, MTP_FLAG_DISABLED, &simplifyTolerance, 0.01,
                      0.1);
    kglSetBounds(params[SIMPLIFY_TOL], lowerToleranceBound, 1e-8, false, 0.1);
}

intptr_t MT_SurfLoft_499::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Drawing shows the seams instead of the profiles; every other message goes to the first
    // version.
    if (message == MT_MSG_DRAW) {
        DrawSeams();
        return 0;
    }
    return MT_SurfLoft::Answer(message, a, b);
}

bool MT_SurfLoft_499::FitSectionLists()
{
    const uint32_t n = list.GetCount();
    // The old lengths are noted so that only the entries SetCount adds get zeroed. With 2 flips
    // and n = 4, flips 2 and 3 become 0 and flips 0 and 1 are kept.
    const uint32_t hadFlips = flips.GetCount(), hadSeams = seams.GetCount();
    if (!MT_SurfLoft::FitSectionLists() || !flips.SetCount(n, 1) || !seams.SetCount(n, 1))
        return false;
    for (uint32_t i = hadFlips; i < n; i++)
        flips[i] = 0;
    for (uint32_t i = hadSeams; i < n; i++)
        seams[i] = 0;
    return true;
}

bool MT_SurfLoft_499::EntryInserted(uint32_t at)
{
    if (!MT_SurfLoft::EntryInserted(at))
        return false;
    // On any failure, the entries already inserted at `at` are removed again, the flip directly
    // and the position and angle through the base EntryRemoved. This keeps all four lists the same
    // length.
    if (flips.Insert(at, 0)) {
        if (seams.Insert(at, 0.0))
            return true;
        flips.Remove(at, 1);
    }
    MT_SurfLoft::EntryRemoved(at);
    return false;
}

void MT_SurfLoft_499::EntryRemoved(uint32_t at)
{
    MT_SurfLoft::EntryRemoved(at);
    if (at < flips.GetCount())
        flips.Remove(at, 1);
    if (at < seams.GetCount())
        seams.Remove(at, 1);
}

void MT_SurfLoft_499::SelectSection()
{
    // The flip and seam are set before the base call, so its refresh and redraw show them.
    const int at = Current();
    if (at >= 0 && FitSectionLists()) {
        options[FLIP] = flips[uint32_t(at)] != 0;
        seam = seams[uint32_t(at)];
    }
    MT_SurfLoft::SelectSection();
}

void MT_SurfLoft_499::TakeSectionEdit(int index)
{
    MT_SurfLoft::TakeSectionEdit(index);
    const int at = Current();
    if (at < 0 || !FitSectionLists())
        return;
    if (index == OPTIONS)
        flips[uint32_t(at)] = options[FLIP] != 0;
    // Setting a seam by hand turns on MANUAL_SEAMS, and OPTIONS is refreshed so the shown flags
    // follow.
    if (index == SEAM) {
        seams[uint32_t(at)] = seam;
        options[MANUAL_SEAMS] = 1;
        server->RefreshParam(this, OPTIONS, 0);
    }
}

intptr_t MT_SurfLoft_499::Save(kglStream* stream) const
{
    const uint32_t n = positions.GetCount();
    // The lists trail the sections only until a recompute; the file always holds n of each.
    kglFastMesh<unsigned char> savedFlips;
    kglFastMesh<double> savedSeams;
    if (!savedFlips.SetCount(n, 1) || !savedSeams.SetCount(n, 1))
        return 0;
    for (uint32_t i = 0; i < n; i++) {
        // Entries past the end of flips or seams are saved as 0.
        savedFlips[i] = i < flips.GetCount() ? flips[i] : 0;
        savedSeams[i] = i < seams.GetCount() ? seams[i] : 0;
    }
    // Flips are written as raw bytes, one per entry. The raw write is skipped when there are no
    // entries.
    return MT_SurfLoft::Save(stream) && (n == 0 || kglStreamWrite(stream, savedFlips.GetItems(), n)) &&
           kglWriteToolDoubles(stream, savedSeams.GetItems(), n);
}

intptr_t MT_SurfLoft_499::Load(kglStream* stream)
{
    uint32_t n = 0;
    // Each entry is a position, an angle and a seam (three doubles) plus a one-byte flip, which is
    // 25 bytes with 8-byte doubles.
    constexpr uint32_t kEntryBytes = 3 * sizeof(double) + 1;
    if (!ReadLoftCount(stream, kEntryBytes, n) || !positions.SetCount(n, 1) || !angles.SetCount(n, 1) ||
        !flips.SetCount(n, 1) || !seams.SetCount(n, 1))
        return 0;
    return kglReadToolDoubles(stream, positions.GetItems(), n) && kglReadToolDoubles(stream, angles.GetItems(), n) &&
           (n == 0 || kglStreamRead(stream, flips.GetItems(), n)) && kglReadToolDoubles(stream, seams.GetItems(), n);
}

MT_SurfLoft_576::MT_SurfLoft_576() : MT_SurfLoft_499(currentLoftClass, true) {}

intptr_t MT_SurfLoft_576::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Answers 1 to MT_MSG_DELETES_ITEMS_ITSELF; every other message goes to MT_SurfLoft_499.
    if (message == MT_MSG_DELETES_ITEMS_ITSELF)
        return 1;
    return MT_SurfLoft_499::Answer(message, a, b);
}
