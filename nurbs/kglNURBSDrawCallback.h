// The receiver of every primitive a kglNURBS draws, and the default receiver that hands them to
// the display object.
#pragma once

#include "core/kglVector.h"

class kglLorix;

// Kinds of BeginPrimitive, as the display library numbers them.
inline constexpr int KGL_NURBS_POINTS = 0;
inline constexpr int KGL_NURBS_LINE_LOOP = 2;
inline constexpr int KGL_NURBS_LINE_STRIP = 3;
inline constexpr int KGL_NURBS_TRIANGLES = 4;
inline constexpr int KGL_NURBS_TRIANGLE_STRIP = 5;
inline constexpr int KGL_NURBS_TRIANGLE_FAN = 6;

// Owned by whoever installs it; the record never deletes its callback.
class kglNURBS_IDrawCallback {
public:
    virtual int BeginPrimitive(int kind) = 0;
    virtual int Vertex(const double* xyz) = 0;
    virtual int TexCoords(const kglVector2& uv) = 0;
    virtual int TexCoords2(float s, float t) = 0;
    virtual int Normal(const kglVector4& n) = 0;
    virtual int EndPrimitive() = 0;

protected:
    ~kglNURBS_IDrawCallback() = default;
};

// Forwards to the display object it is given (the program's one kglLorix); without one every
// operation answers 0.
class kglNURBS_DrawCallback final : public kglNURBS_IDrawCallback {
public:
    void SetDisplay(kglLorix* lorix) { display = lorix; }
    kglLorix* GetDisplay() const { return display; }

    int BeginPrimitive(int kind) override;
    int Vertex(const double* xyz) override;
    int TexCoords(const kglVector2& uv) override;
    int TexCoords2(float s, float t) override;
    int Normal(const kglVector4& n) override;
    int EndPrimitive() override;

private:
    kglLorix* display = nullptr;
};

// The one default callback of the process, every record's callback until another is set.
kglNURBS_DrawCallback& kglNURBSDefaultDrawCallback();
