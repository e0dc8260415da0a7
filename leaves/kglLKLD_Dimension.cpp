// Dimension data: measured values, their texts, and the typed records inside "ldat".
#include "leaves/kglLKLD_Dimension.h"
#include "core/kglMatrix44.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scene/kglFFError.h"
#include "leaves/kglDimensionStyle.h"

namespace {

// Values go into texts of at most kglDimensionTextMax characters, however many digits the style
// asks for and however long the user's text around '$' is.
kglString Bounded(const std::u16string& text)
{
    kglString out;
    // Cuts the text to at most kglDimensionTextMax characters.
    out.Set(std::u16string_view(text).substr(0, kglDimensionTextMax));
    return out;
}

kglString Number(const char16_t* format, int digits, double value)
{
    return Bounded(kglFormatWide(format, digits, value));
}

// The part before the first '$', the value with the digits, the part after it; a text without
// '$' stays as it is.
kglString Substitute(const kglString& text, int digits, double value)
{
    std::u16string_view view = text.View();
    // Only the first '$' is replaced: "Gap $ mm" with 2 digits and 3.14159 becomes "Gap 3.14 mm".
    // A text without '$' is returned without being cut.
    size_t dollar = view.find(u'$');
    if (dollar == std::u16string_view::npos)
        return text;
    std::u16string out(view.substr(0, dollar));
    out += kglFormatWide(u"%.*f", digits, value);
    out += view.substr(dollar + 1);
    return Bounded(out);
}

int StoreText(kglString& stored, int32_t& customFlag, const kglString& text, int custom, int digits, double value)
{
    // custom only ever sets the flag: a call with custom 0 leaves an earlier 1 in place. The value
    // is written into the stored text at this moment.
    stored = Substitute(text, digits, value);
    if (custom)
        customFlag = 1;
    return 1;
}

// The origin has w 1, as projected points need.
const kglVector4 kOrigin{0, 0, 0, 1};

// Numbers in the file's byte order; points as three or four doubles.
bool Put(kglStream* s, int32_t v) { return kglStreamWrite(s, &v, 4, 1); }
bool Put(kglStream* s, double v) { return kglStreamWrite(s, &v, 8, 1); }
bool PutXyz(kglStream* s, const kglVector4& p) { return Put(s, p.x) && Put(s, p.y) && Put(s, p.z); }
bool PutXyzw(kglStream* s, const kglVector4& p) { return PutXyz(s, p) && Put(s, p.w); }
// Texts written and read by these two helpers use the same extra arguments, so both sides agree.
bool PutText(kglStream* s, const kglString& t) { return kglStreamWriteString(s, t, 0, 2); }
bool Get(kglStream* s, int32_t& v) { return kglStreamRead(s, &v, 4, 1); }
bool Get(kglStream* s, double& v) { return kglStreamRead(s, &v, 8, 1); }
bool GetXyz(kglStream* s, kglVector4& p) { return Get(s, p.x) && Get(s, p.y) && Get(s, p.z); }
bool GetXyzw(kglStream* s, kglVector4& p) { return GetXyz(s, p) && Get(s, p.w); }
bool GetText(kglStream* s, kglString& t) { return kglStreamReadString(s, t, 0, 2); }

template <class Data>
int WriteRecord(const Data& data, kglStream* stream)
{
    // The chunk takes the data's type code, which ReadRecords compares with each chunk id.
    kglChunk chunk(data.GetTypeCode());
    if (!chunk.BeginWrite(stream) || !data.WriteFields(stream) || !chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

// Every chunk up to the read limit; those of the data's own id are read in turn (the last one
// wins), others skipped.
template <class Data>
int ReadRecords(Data& data, kglStream* stream)
{
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) {
            kglFFErrorReport();
            return 0;
        }
        // After a failed field read the data goes back to its defaults rather than keeping a
        // half-read record.
        if (chunk.id == data.GetTypeCode() && !data.ReadFields(stream)) {
            kglFFErrorReport();
            data.Reset();
            return 0;
        }
        // EndRead also skips chunks whose id is not the data's own.
        if (!chunk.EndRead(stream)) {
            kglFFErrorReport();
            return 0;
        }
    }
    return 1;
}

}  // namespace

// --- Point to point --------------------------------------------------------------------------

void kglLKLD_Dimension_PtPt::Reset()
{
    vPoint1 = vPoint2 = kOrigin;
    // All four line offsets start at 1.0.
    std::fill(std::begin(rgLineOffset), std::end(rgLineOffset), 1.0);
    bCustomText = 0;
    strText.Empty();
    nViewMask = -1;
    // Mode 3 measures the straight distance.
    nMode = 3;
    nPlacement = 0;
}

int kglLKLD_Dimension_PtPt::Copy(const kglLKLD_Dimension_PtPt& other)
{
    vPoint1 = other.vPoint1;
    vPoint2 = other.vPoint2;
    std::copy(std::begin(other.rgLineOffset), std::end(other.rgLineOffset), rgLineOffset);
    bCustomText = other.bCustomText;
    strText = other.strText;
    nViewMask = other.nViewMask;
    nMode = other.nMode;
    nPlacement = other.nPlacement;
    return 1;
}

double kglLKLD_Dimension_PtPt::GetValue() const
{
    // Modes 0 to 2 measure along x, y or z. For (1,2,3) and (4,6,3), mode 0 gives 3 and mode 3
    // gives 5; any other mode gives 0.
    if (nMode >= 0 && nMode <= 2)
        return std::fabs(vPoint2.GetAt(nMode) - vPoint1.GetAt(nMode));
    return nMode == 3 ? vPoint1.Distance(vPoint2) : 0.0;
}

int kglLKLD_Dimension_PtPt::SetValue(double value)
{
    if (nMode >= 0 && nMode <= 2) {
        double* c2 = &vPoint2.x + nMode;
        double c1 = vPoint1.GetAt(nMode);
        *c2 = *c2 - c1 < 0 ? c1 - value : c1 + value;
    } else if (nMode == 3) {
        kglVector4 d = vPoint2 - vPoint1;
        // Coincident points take +x, so a value can still be set.
        if (d.Normalize() < 1e-5)
            d = {1, 0, 0, 1};
        vPoint2 = vPoint1 + d * value;
        vPoint2.w = 1;
    }
    return 1;
}

void kglLKLD_Dimension_PtPt::GetText(kglString& out) const
{
    // The automatic text for mode 3 gets an "L " prefix: 5 with 2 digits reads "L 5.00".
    if (bCustomText)
        out = strText;
    else
        out = Number(nMode == 3 ? u"L %.*f" : u"%.*f", kglDimStyle().LengthDigits(), GetValue());
}

int kglLKLD_Dimension_PtPt::SetText(const kglString& text, int custom)
{
    return StoreText(strText, bCustomText, text, custom, kglDimStyle().LengthDigits(), GetValue());
}

int kglLKLD_Dimension_PtPt::WriteFields(kglStream* s) const
{
    // Point to point writes points with w; radius, angle and leader records write only x, y and z.
    return PutXyzw(s, vPoint1) && PutXyzw(s, vPoint2) && Put(s, rgLineOffset[0]) && Put(s, rgLineOffset[1]) &&
           Put(s, rgLineOffset[2]) && Put(s, rgLineOffset[3]) && Put(s, bCustomText) && PutText(s, strText) &&
           Put(s, nMode) && Put(s, nViewMask) && Put(s, nPlacement);
}

int kglLKLD_Dimension_PtPt::ReadFields(kglStream* s)
{
    // ::GetText names the stream reader, because the member GetText would otherwise hide it.
    return GetXyzw(s, vPoint1) && GetXyzw(s, vPoint2) && Get(s, rgLineOffset[0]) && Get(s, rgLineOffset[1]) &&
           Get(s, rgLineOffset[2]) && Get(s, rgLineOffset[3]) && Get(s, bCustomText) && ::GetText(s, strText) &&
           Get(s, nMode) && Get(s, nViewMask) && Get(s, nPlacement);
}

int kglLKLD_Dimension_PtPt::Write(kglStream* stream) const { return WriteRecord(*this, stream); }
// The second argument is not used.
int kglLKLD_Dimension_PtPt::Read(kglStream* stream, intptr_t) { return ReadRecords(*this, stream); }

// --- Radius ----------------------------------------------------------------------------------

void kglLKLD_Dimension_Radius::Reset()
{
    vPoint1 = vPoint2 = vCenter = kOrigin;
    bCustomText = 0;
    strText.Empty();
    nViewMask = -1;
    nMode = 3;
    nFlags = 0;
}

int kglLKLD_Dimension_Radius::Copy(const kglLKLD_Dimension_Radius& other)
{
    vPoint1 = other.vPoint1;
    vPoint2 = other.vPoint2;
    vCenter = other.vCenter;
    bCustomText = other.bCustomText;
    strText = other.strText;
    nViewMask = other.nViewMask;
    nMode = other.nMode;
    nFlags = other.nFlags;
    return 1;
}

double kglLKLD_Dimension_Radius::GetValue() const
{
    // An infinite radius measures 0 and gets a fixed text.
    if (nFlags & INFINITE)
        return 0;
    double r = vPoint1.Distance(vCenter);
    // A diameter doubles the distance: 2.5 from the centre reads 5.
    return nFlags & DIAMETER ? 2 * r : r;
}

void kglLKLD_Dimension_Radius::GetText(kglString& out) const
{
    bool diameter = nFlags & DIAMETER;
    if (bCustomText)
        out = strText;
    else if (nFlags & INFINITE)
        out = diameter ? u"\u00F8 OO" : u"R OO";
    else if (diameter)
        out = Number(u"\u00F8%.*f", kglDimStyle().LengthDigits(), GetValue());
    else
        out = Number(u"R%.*f", kglDimStyle().LengthDigits(), GetValue());
}

int kglLKLD_Dimension_Radius::SetText(const kglString& text, int custom)
{
    return StoreText(strText, bCustomText, text, custom, kglDimStyle().LengthDigits(), GetValue());
}

int kglLKLD_Dimension_Radius::WriteFields(kglStream* s) const
{
    return PutXyz(s, vPoint1) && PutXyz(s, vPoint2) && PutXyz(s, vCenter) && Put(s, nFlags) && Put(s, bCustomText) &&
           PutText(s, strText) && Put(s, nMode) && Put(s, nViewMask);
}

int kglLKLD_Dimension_Radius::ReadFields(kglStream* s)
{
    return GetXyz(s, vPoint1) && GetXyz(s, vPoint2) && GetXyz(s, vCenter) && Get(s, nFlags) && Get(s, bCustomText) &&
           ::GetText(s, strText) && Get(s, nMode) && Get(s, nViewMask);
}

int kglLKLD_Dimension_Radius::Write(kglStream* stream) const { return WriteRecord(*this, stream); }
int kglLKLD_Dimension_Radius::Read(kglStream* stream, intptr_t) { return ReadRecords(*this, stream); }

// --- Angle -----------------------------------------------------------------------------------

void kglLKLD_Dimension_Angle::Reset()
{
    vPoint1 = vPoint2 = vVertex = kOrigin;
    dRadius = 0;
    bArms = -1;
    bCustomText = 0;
    strText.Empty();
    nViewMask = -1;
}

int kglLKLD_Dimension_Angle::Copy(const kglLKLD_Dimension_Angle& other)
{
    vPoint1 = other.vPoint1;
    vPoint2 = other.vPoint2;
    vVertex = other.vVertex;
    dRadius = other.dRadius;
    bArms = other.bArms;
    bCustomText = other.bCustomText;
    strText = other.strText;
    nViewMask = other.nViewMask;
    nExtra = other.nExtra;
    return 1;
}

double kglLKLD_Dimension_Angle::GetValue() const
{
    kglVector4 u1 = vPoint1 - vVertex, u2 = vPoint2 - vVertex;
    u1.Normalize();
    u2.Normalize();
    // The cosine is clamped so that rounding just above 1 cannot make acos fail: perpendicular
    // arms give 90.
    return std::acos(std::clamp(kglVec3Dot(u1, u2), -1.0, 1.0)) * kglRadToDeg;
}

void kglLKLD_Dimension_Angle::GetText(kglString& out) const
{
    if (bCustomText)
        out = strText;
    else
        out = Number(u"%.*f\u00B0", kglDimStyle().AngleDigits(), GetValue());
}

int kglLKLD_Dimension_Angle::SetText(const kglString& text, int custom)
{
    return StoreText(strText, bCustomText, text, custom, kglDimStyle().AngleDigits(), GetValue());
}

int kglLKLD_Dimension_Angle::WriteFields(kglStream* s) const
{
    return PutXyz(s, vPoint1) && PutXyz(s, vPoint2) && PutXyz(s, vVertex) && Put(s, bArms) && Put(s, dRadius) &&
           Put(s, bCustomText) && PutText(s, strText) && Put(s, nExtra) && Put(s, nViewMask);
}

int kglLKLD_Dimension_Angle::ReadFields(kglStream* s)
{
    return GetXyz(s, vPoint1) && GetXyz(s, vPoint2) && GetXyz(s, vVertex) && Get(s, bArms) && Get(s, dRadius) &&
           Get(s, bCustomText) && ::GetText(s, strText) && Get(s, nExtra) && Get(s, nViewMask);
}

int kglLKLD_Dimension_Angle::Write(kglStream* stream) const { return WriteRecord(*this, stream); }
int kglLKLD_Dimension_Angle::Read(kglStream* stream, intptr_t) { return ReadRecords(*this, stream); }

// --- Leader ----------------------------------------------------------------------------------

void kglLKLD_Dimension_Leader::Reset()
{
    vPoint1 = vPoint2 = kOrigin;
    strText.Empty();
    nViewMask = -1;
}

int kglLKLD_Dimension_Leader::Copy(const kglLKLD_Dimension_Leader& other)
{
    vPoint1 = other.vPoint1;
    vPoint2 = other.vPoint2;
    strText = other.strText;
    nViewMask = other.nViewMask;
    return 1;
}

int kglLKLD_Dimension_Leader::WriteFields(kglStream* s) const
{
    // A leader stores its text as written: it has no custom flag and no measured value.
    return PutXyz(s, vPoint1) && PutXyz(s, vPoint2) && PutText(s, strText) && Put(s, nViewMask);
}

int kglLKLD_Dimension_Leader::ReadFields(kglStream* s)
{
    return GetXyz(s, vPoint1) && GetXyz(s, vPoint2) && ::GetText(s, strText) && Get(s, nViewMask);
}

int kglLKLD_Dimension_Leader::Write(kglStream* stream) const { return WriteRecord(*this, stream); }
int kglLKLD_Dimension_Leader::Read(kglStream* stream, intptr_t) { return ReadRecords(*this, stream); }
