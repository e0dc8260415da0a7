// The data of the four dimension kinds: the measured points, the text and the display options
// of point-to-point, radius, angle and leader dimensions; their measured values and texts, and
// their records inside the kernel's "ldat" chunk ("qtpt", "qtrd", "qtan", "qtld").
#pragma once

#include <cstdint>

#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglVector.h"

// Texts composed from a value hold at most this many characters.
inline constexpr uint32_t kglDimensionTextMax = 1023;

class kglLKLD_Dimension_PtPt {
public:
    kglLKLD_Dimension_PtPt() { Reset(); }
    kglLKLD_Dimension_PtPt(const kglLKLD_Dimension_PtPt& other) { Copy(other); }

    virtual uint32_t GetTypeCode() const { return kglChunkId("qtpt"); }
    // The caller has opened the "ldat" chunk; the second argument is not used.
    virtual int Read(kglStream* stream, intptr_t unused);
    virtual int Write(kglStream* stream) const;
    virtual void Reset();
    virtual int Copy(const kglLKLD_Dimension_PtPt& other);
    virtual kglLKLD_Dimension_PtPt& operator=(const kglLKLD_Dimension_PtPt& other)
    {
        Copy(other);
        return *this;
    }
    // 0 |x2 - x1|, 1 |y2 - y1|, 2 |z2 - z1|, 3 the distance; 0 for other modes.
    virtual double GetValue() const;
    // Moves vPoint2 so that GetValue gives the value; 1.
    virtual int SetValue(double value);
    virtual void GetText(kglString& out) const;
    // A text with '$' gets the value in place of its first '$'; custom sets bCustomText.
    virtual int SetText(const kglString& text, int custom);
    virtual int32_t* CustomTextPtr() { return &bCustomText; }
    virtual int32_t* ViewMaskPtr() { return &nViewMask; }
    virtual int32_t* ModePtr() { return &nMode; }
    virtual int32_t* PlacementPtr() { return &nPlacement; }
    virtual kglVector4* Point1Ptr() { return &vPoint1; }
    virtual kglVector4* Point2Ptr() { return &vPoint2; }
    virtual double* LineOffsetPtr() { return rgLineOffset; }

    kglVector4 vPoint1, vPoint2;
    // The line's offset in views along z, y, x and any other direction, in this order.
    double rgLineOffset[4];
    int32_t bCustomText;
    kglString strText;
    int32_t nViewMask;
    int32_t nMode;       // 0 along x, 1 along y, 2 along z, 3 aligned
    int32_t nPlacement;  // aligned lines in other views: 0 xy-plane, 1 about x, else by the view

    int ReadFields(kglStream* stream);
    int WriteFields(kglStream* stream) const;
};

class kglLKLD_Dimension_Radius {
public:
    enum : int32_t { THROUGH_CENTRE = 0x1, CENTRE_MARK = 0x2, DIAMETER = 0x4, INFINITE = 0x8 };

    kglLKLD_Dimension_Radius() { Reset(); }
    kglLKLD_Dimension_Radius(const kglLKLD_Dimension_Radius& other) { Copy(other); }

    virtual uint32_t GetTypeCode() const { return kglChunkId("qtrd"); }
    virtual int Read(kglStream* stream, intptr_t unused);
    virtual int Write(kglStream* stream) const;
    virtual void Reset();
    virtual int Copy(const kglLKLD_Dimension_Radius& other);
    virtual kglLKLD_Dimension_Radius& operator=(const kglLKLD_Dimension_Radius& other)
    {
        Copy(other);
        return *this;
    }
    // The radius, twice it for diameters, 0 for an infinite radius.
    virtual double GetValue() const;
    virtual void GetText(kglString& out) const;
    virtual int SetText(const kglString& text, int custom);
    virtual int32_t* CustomTextPtr() { return &bCustomText; }
    virtual int32_t* ViewMaskPtr() { return &nViewMask; }
    virtual int32_t* ModePtr() { return &nMode; }
    virtual kglVector4* Point1Ptr() { return &vPoint1; }
    virtual kglVector4* Point2Ptr() { return &vPoint2; }
    virtual kglVector4* CenterPtr() { return &vCenter; }
    virtual int32_t* FlagsPtr() { return &nFlags; }

    kglVector4 vPoint1;  // on the circle, where the arrow touches
    kglVector4 vPoint2;  // the line's end, where the text is set
    kglVector4 vCenter;
    int32_t bCustomText;
    kglString strText;
    int32_t nViewMask;
    int32_t nMode;  // kept and saved only
    int32_t nFlags;

    int ReadFields(kglStream* stream);
    int WriteFields(kglStream* stream) const;
};

class kglLKLD_Dimension_Angle {
public:
    kglLKLD_Dimension_Angle() { Reset(); }
    kglLKLD_Dimension_Angle(const kglLKLD_Dimension_Angle& other) { Copy(other); }

    virtual uint32_t GetTypeCode() const { return kglChunkId("qtan"); }
    virtual int Read(kglStream* stream, intptr_t unused);
    virtual int Write(kglStream* stream) const;
    // Leaves nExtra as it is.
    virtual void Reset();
    virtual int Copy(const kglLKLD_Dimension_Angle& other);
    virtual kglLKLD_Dimension_Angle& operator=(const kglLKLD_Dimension_Angle& other)
    {
        Copy(other);
        return *this;
    }
    // Degrees between the arms; 90 when an arm point lies on the vertex.
    virtual double GetValue() const;
    virtual void GetText(kglString& out) const;
    virtual int SetText(const kglString& text, int custom);
    virtual int32_t* CustomTextPtr() { return &bCustomText; }
    virtual int32_t* ViewMaskPtr() { return &nViewMask; }
    virtual int32_t* ExtraPtr() { return &nExtra; }
    virtual kglVector4* Point1Ptr() { return &vPoint1; }
    virtual kglVector4* Point2Ptr() { return &vPoint2; }
    virtual kglVector4* VertexPtr() { return &vVertex; }
    virtual double* RadiusPtr() { return &dRadius; }
    virtual int32_t* ArmsPtr() { return &bArms; }

    kglVector4 vPoint1, vPoint2, vVertex;
    double dRadius;  // of the arc; negative: on the far side of the vertex
    int32_t bArms;
    int32_t bCustomText;
    kglString strText;
    int32_t nViewMask;
    int32_t nExtra = 0;  // kept and saved only

    int ReadFields(kglStream* stream);
    int WriteFields(kglStream* stream) const;
};

class kglLKLD_Dimension_Leader {
public:
    kglLKLD_Dimension_Leader() { Reset(); }
    kglLKLD_Dimension_Leader(const kglLKLD_Dimension_Leader& other) { Copy(other); }

    virtual uint32_t GetTypeCode() const { return kglChunkId("qtld"); }
    virtual int Read(kglStream* stream, intptr_t unused);
    virtual int Write(kglStream* stream) const;
    virtual void Reset();
    virtual int Copy(const kglLKLD_Dimension_Leader& other);
    virtual kglLKLD_Dimension_Leader& operator=(const kglLKLD_Dimension_Leader& other)
    {
        Copy(other);
        return *this;
    }
    virtual kglVector4* Point1Ptr() { return &vPoint1; }
    virtual kglVector4* Point2Ptr() { return &vPoint2; }
    virtual int32_t* ViewMaskPtr() { return &nViewMask; }
    virtual kglString* TextPtr() { return &strText; }

    kglVector4 vPoint1;  // the arrow's tip
    kglVector4 vPoint2;  // the anchor of the note
    kglString strText;
    int32_t nViewMask;

    int ReadFields(kglStream* stream);
    int WriteFields(kglStream* stream) const;
};
