// Writing and reading the solid mirror's private records.
#include "tools/transform/kglMirrorRecords.h"

#include <cmath>

#include "core/kglStream.h"
#include "scene/kglBinaryData.h"

namespace {

// Rows in file order: translation first, then the three axes.
constexpr int kMirrorRowOrder[4] = {3, 0, 1, 2};

int WriteMirrorRecord(kglStream* stream, double x, double y, double z, double w)
{
    for (double value : {x, y, z, w})
        if (!kglStreamWriteDouble(stream, value))
            return 0;
    return 1;
}

int ReadMirrorRecord(kglStream* stream, double* out)
{
    for (int i = 0; i < 4; i++)
        if (!kglStreamReadDouble(stream, &out[i]) || !std::isfinite(out[i]))
            return 0;
    return 1;
}

int WriteMirrorMatrix(kglStream* stream, const kglMatrix44& m)
{
    for (int row : kMirrorRowOrder)
        if (!WriteMirrorRecord(stream, m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2], 1))
            return 0;
    return 1;
}

// The fourth column is (0, 0, 0, 1) whatever the records' w.
int ReadMirrorMatrix(kglStream* stream, kglMatrix44& m)
{
    for (int row : kMirrorRowOrder) {
        double record[4];
        if (!ReadMirrorRecord(stream, record))
            return 0;
        for (int i = 0; i < 3; i++)
            m.m[4 * row + i] = record[i];
        m.m[4 * row + 3] = row == 3 ? 1 : 0;
    }
    return 1;
}

}  // namespace

int kglWriteMirrorRecords(kglStream* stream, const kglVector4 points[3], const kglMatrix44& mirror,
                          const kglMatrix44& reference)
{
    for (int i = 0; i < 3; i++)
        if (!WriteMirrorRecord(stream, points[i].x, points[i].y, points[i].z, points[i].w))
            return 0;
    return WriteMirrorMatrix(stream, mirror) && WriteMirrorMatrix(stream, reference);
}

int kglReadMirrorRecords(kglStream* stream, kglVector4 points[3], kglMatrix44& mirror, kglMatrix44& reference)
{
    // A read past the chunk's end stops at the end without failing: the size is checked first.
    if (!stream || kglStreamBytesLeft(stream) < kglMirrorRecordBytes)
        return 0;
    for (int i = 0; i < 3; i++) {
        double record[4];
        if (!ReadMirrorRecord(stream, record))
            return 0;
        points[i] = {record[0], record[1], record[2], record[3]};
    }
    return ReadMirrorMatrix(stream, mirror) && ReadMirrorMatrix(stream, reference);
}
