// What feedback mode hands back: the record of one feedback pass and the geometry found in it
// for one hit.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

// OpenGL's 2D feedback items, followed by -1.0 after the used part. The name log holds one
// entry per name marker: the depth of the name stack, then its names from the bottom up; the
// k-th pass-through item carries the log position of its entry.
struct kglLX_Feedback {
    ~kglLX_Feedback() { delete[] buffer; }

    float* buffer = nullptr;  // size + 1 floats
    uint32_t size = 0;
    uint32_t used = 0;
    kglFastMesh<uint32_t> log;
};

// The items drawn under one set of names, terminated by -1.0.
struct kglLX_FeedbackGeom {
    ~kglLX_FeedbackGeom() { delete[] items; }

    float* items = nullptr;
};

// Floats of the feedback item at p, of which `left` can be read; 0 for an unknown token or
// an item that reaches past them.
uint32_t kglLX_FeedbackItemSize(const float* p, uint32_t left);
