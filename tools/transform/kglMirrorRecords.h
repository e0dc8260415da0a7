// The solid mirror's private data: eleven records of four doubles (x, y, z, w), 352 bytes:
// the plane's origin, plane point and unit normal in reference terms, then the mirror matrix
// and the reference matrix, each as its translation row followed by its three axis rows.
#pragma once

#include "core/kglMatrix44.h"

struct kglStream;

inline constexpr unsigned kglMirrorRecordCount = 11;
inline constexpr unsigned kglMirrorRecordBytes = kglMirrorRecordCount * 4 * 8;

// 1, or 0 at the first failed write.
int kglWriteMirrorRecords(kglStream* stream, const kglVector4 points[3], const kglMatrix44& mirror,
                          const kglMatrix44& reference);
// 1 with all outputs set; 0, with the outputs unspecified, when the data is short or holds a
// value that is not a finite number.
int kglReadMirrorRecords(kglStream* stream, kglVector4 points[3], kglMatrix44& mirror, kglMatrix44& reference);
