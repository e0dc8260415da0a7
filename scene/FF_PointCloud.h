// The point-cloud importer: a text file of points, three numbers a line, read into one new
// point-mesh leaf under the root group, normally on a new layer. It only imports.
#pragma once

#include "scene/kglFileFilter.h"

#include <string>

class kglGroup;
struct kglStream;

class FF_PointCloud : public kglFileFilter {
public:
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override;
    static int Import(kglGroup* root, kglStream* stream);
};

// Scans from *position for the next number (optional sign, digits with an optional point or a
// point and digits, optional exponent E, e, D or d with optional sign and digits), stores it and
// moves *position past it; 1, or 0 at the end of the text (the value is then 0).
int kglReadNextDouble(double* value, const char** position);

// The lines of a text stream, whatever their length: a line ends at a carriage return or a line
// feed, which is not part of it; a last line without a break counts. Read errors end the text.
class kglStreamLineReader {
public:
    explicit kglStreamLineReader(kglStream* stream);
    // False at the end of the text.
    bool Next(std::string& line);

private:
    bool Fill();

    kglStream* stream;
    uint32_t end;
    char block[4096];
    uint32_t blockSize = 0;
    uint32_t blockPos = 0;
};
