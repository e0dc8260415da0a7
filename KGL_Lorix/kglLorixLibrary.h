// The display library's state shared by every kglLorix object: the EGL display, the views with
// their per-view state, the current view, the matrix stacks and the per-pixel program.
// Internal to the library.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "KGL_Lorix/GL_ShaderCreator.h"
#include "KGL_Lorix/kglEGLDisplay.h"
#include "KGL_Lorix/kglFrameBuffer.h"
#include "KGL_Lorix/kglLorixServices.h"
#include "KGL_Lorix/kglLorixTypes.h"
#include "KGL_Lorix/kglPresentTarget.h"
#include "core/kglBBox.h"
#include "core/kglFastMesh.h"

// The area of a view saved for a quick restore (the drag rectangle draws over it).
class qmSaveBuffer
{
public:
    virtual ~qmSaveBuffer();
    // Gives the texture the view's size, generating it anew when the size changed.
    void Fit(unsigned width, unsigned height, bool powerOfTwoOnly);

    kglMatrix44 projection, modelView;
    GLint viewport[4] = {};
    bool saved = false;
    unsigned width = 0, height = 0;                    // the saved area
    GLuint texture = 0;
    unsigned textureWidth = 0, textureHeight = 0;      // as allocated
};

struct kglLX_View {
    kglPresentTarget* window = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    kglFrameBuffer frame;

    GLhandleARB program = 0;  // the per-pixel program bound in this context
    bool reloadUniforms = true;
    qmSaveBuffer saveBuffer;

    kglLX_Services services;
    float lineWidth = 1.0f, lineWidthSent = 1.0f;
    float pointSize = 1.0f;
    kglVector4 colour{1, 1, 1, 1};
    float borderColour[4] = {0, 0, 0, 1};

    unsigned width = 1, height = 1;
    kglLX_MatrixMode matrixMode = kglLX_ModelView;
    kglMatrix44 modelView, projection;
    kglLX_PolygonMode polygonMode = kglLX_Fill;

    kglMatrix44& Tracked() { return matrixMode == kglLX_Projection ? projection : modelView; }
};

class kglLorix;

// One record of a bordered point: position and colour.
struct kglLX_BorderPoint {
    float x, y, z, r, g, b, a;
};

struct kglLX_Library {
    uint32_t disabledExtensions = 0;
    kglEGLDisplay egl;
    bool shaderObjects = false;      // the driver offers GLSL shader objects
    bool powerOfTwoTextures = false;  // the driver lacks non-power-of-two textures

    std::vector<std::unique_ptr<kglLX_View>> views;  // in attachment order
    kglLX_View* current = nullptr;

    kglFastMesh<kglMatrix44> modelViewStack, projectionStack;
    kglLX_CmpFunc depthFunc = kglLX_LessEqual;

    GL_SC_Phong phong;
    kglLX_ShaderProgram program;

    // The open immediate primitive.
    int kind = -1;
    bool insidePrimitive = false;
    unsigned vertexCount = 0;
    bool borderedPoints = false;
    float colourBeforePoints[4] = {};                // OpenGL's colour, back after the points
    std::vector<kglLX_BorderPoint> borderPoints;  // the last record is the one being filled

    // Recording: the open display list (selection suspended while it is open), the vertex
    // that each recorded vertex copies (position, normal, texture coordinates), and the
    // display block being compiled.
    kglLX_DisplayList* openList = nullptr;
    bool selectionBeforeList = false;
    float pending[8] = {};
    kglLX_DisplayBlock* openBlock = nullptr;

    // Selection and the pointers pushed as names: name i + 1 is namePointers[i].
    bool selection = false;
    std::vector<const void*> namePointers;
    std::unordered_map<const void*, uint32_t> nameOfPointer;

    // Feedback: the open record, and the name stack mirrored for its markers.
    kglLX_Feedback* feedback = nullptr;
    kglFastMesh<uint32_t> nameMirror;
    bool namesChanged = false;

    // Bounding-box mode: the box, the inverse of the model-view at entry, and the matrix of
    // the open primitive that maps its vertices into that frame.
    bool bboxMode = false;
    kglBBox box;
    kglMatrix44 reference, measuring;

    // The object GLU's NURBS output goes to, and the primitive kind it is passed on as
    // (-1 while GLU sends a kind that has none here).
    kglLorix* nurbsReceiver = nullptr;
    GLUnurbs* lastNurbs = nullptr;
    int nurbsKind = -1;

    kglLX_Font* selectedFont = nullptr;

    // The zebra stripe textures, made on first use: 0 the row stripes, 1 the column stripes.
    // Their names belong to the display, so they are made anew after it is closed.
    struct Stripes {
        std::vector<uint8_t> pixels;
        GLuint name = 0;
    } zebra[2];

    kglFastMesh<kglMatrix44>& Stack(kglLX_MatrixMode mode)
    {
        return mode == kglLX_Projection ? projectionStack : modelViewStack;
    }
    // Makes the current view's context current again, or the master context without one.
    void RestoreContext();
};

extern kglLX_Library kglLX_State;
// The library's sources name the state briefly.
inline kglLX_Library& lib = kglLX_State;

// The model-view matrix as OpenGL holds it; the identity without a current view.
kglMatrix44 kglLX_CurrentModelView();
// Adds a point, mapped by the matrix, to the measured box; coordinates beyond 1e15 in size
// take the box's centre on their axis.
void kglLX_Measure(const kglMatrix44& m, double x, double y, double z);

// The primitive kind GLU's NURBS output of an OpenGL type goes on as; -1 for none.
int kglLX_NurbsKind(GLenum type);

// Reads and logs up to ten pending OpenGL errors.
void kglLX_ClearGLErrors();
