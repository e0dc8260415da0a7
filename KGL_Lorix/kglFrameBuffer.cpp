// Offscreen frame buffer of a view and the read-back of finished frames.
#include "KGL_Lorix/kglFrameBuffer.h"

// The object names are created once. Storage is reallocated only when the size changes, but the
// frame buffer is bound on every call so that drawing and reading go to it.
bool kglFrameBuffer::SetSize(unsigned w, unsigned h)
{
    if (frameBuffer == 0) {
        glGenFramebuffers(1, &frameBuffer);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    if (w != width || h != height) {
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // A single combined 24-bit depth and 8-bit stencil buffer fills the depth-stencil
        // attachment.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        width = w;
        height = h;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    width = height = 0;  // storage of unknown state: reallocate on the next call
    return false;
}

void kglFrameBuffer::Destroy()
{
    if (frameBuffer == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    frameBuffer = colour = depth = 0;
    width = height = 0;
    // Assigning an empty vector releases the pixel memory, not just its contents.
    pixels = {};
}

const uint8_t* kglFrameBuffer::ReadPixels()
{
    // Four bytes a pixel: 640 by 480 needs 1,228,800 bytes. With 4-byte pixels, alignment 4 leaves
    // no padding between rows.
    pixels.resize(size_t(width) * height * 4);
    // Tightly packed rows whatever packing the drawing code chose.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // BGRA with the reversed 8_8_8_8 type stores each pixel as the bytes B, G, R, A in memory on
    // any byte order.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    // This restores the pixel-store state the drawing code had set.
    glPopClientAttrib();
    return pixels.data();
}
