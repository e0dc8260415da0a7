// The OpenGL, GLU and EGL headers as the display library uses them. Core entry points beyond
// OpenGL 1.1 (frame buffers) are linked directly; the shader-object extension's entry points
// are looked up from the driver (GL_ShaderCreator.h).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
