// The OpenGL, GLU and EGL headers as the display library uses them: entry points beyond
// OpenGL 1.1 (frame buffers, shader objects) are called directly, since the GL library of
// this platform exports every entry point and dispatches it to the current context.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
