// The file readers behind kglImage::ReadImage, one per format. Each reads from the start of
// an open file into an empty image and answers false on any failure (the caller empties the
// image then).
#pragma once

#include <cstdio>

#include "kits/img/kglImage.h"

bool kglReadPNG(FILE* file, kglImage& image);
bool kglReadJPEG(FILE* file, kglImage& image);
bool kglReadBMP(FILE* file, kglImage& image);
// A PNG held in memory, always as RGBA.
bool kglReadPNGBytes(const uint8_t* bytes, size_t size, kglImage& image);

// Whether a width x height image of that format may be allocated at all.
bool kglImageSizeAllowed(int64_t width, int64_t height, int32_t format);
