// The writer's pairs and their texts: the pair line, handles, numbers, layer names, and the
// HEADER section with the handle seed patched in once the entities are written.
#include "PlugIns/Dxf/DxfWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlugIns/Dxf/DxfExportOptions.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

DxfExportOptions dxfExportOptions;
DxfWriter dxfWriter;

void DxfWriter::Begin(kglStream* stream)
{
    file = stream;
    error = lost = 0;
    handle = 0x100;
    handleSeedPosition = 0;
    version =
        dxfExportOptions.version < DXF_R12 || dxfExportOptions.version > DXF_2000 ? DXF_2000 : dxfExportOptions.version;
    // A precision outside the dialog's range would write nothing after the point or run on
    // past what a double holds.
    int precision = dxfExportOptions.precision < 1    ? 1
                    : dxfExportOptions.precision > 15 ? 15
                                                      : dxfExportOptions.precision;
    std::snprintf(realFormat, sizeof(realFormat), "%%.%dlf", precision);
}

void DxfWriter::SetWorld(kglWorld* w)
{
    world = w;
    layerCount = w ? w->GetLayerCount() : 0;
}

int DxfWriter::WritePair(int code, const char* text)
{
    char number[16];
    const auto end = std::to_chars(number, number + sizeof(number), code).ptr;
    line.assign(number, end);
    line += "\r\n";
    line += text;
    line += "\r\n";
    const int written = kglStreamWrite(file, line.data(), uint32_t(line.size()), 0);
    if (!written)
        error = lost = 1;
    return written;
}

int DxfWriter::WriteInt(int code, int value)
{
    char text[16];
    *std::to_chars(text, text + sizeof(text) - 1, value).ptr = 0;
    return WritePair(code, text);
}

bool DxfFinite(const kglVector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::string DxfWriter::Real(double value) const
{
    // The largest finite double in fixed point with fifteen decimals fits.
    char text[352];
    std::snprintf(text, sizeof(text), realFormat, value);
    return text;
}

int DxfWriter::WriteReal(int code, double value)
{
    return WritePair(code, Real(value));
}

int DxfWriter::WritePoint(int code, const kglVector4& p)
{
    WriteReal(code, p.x);
    WriteReal(code + 10, p.y);
    return WriteReal(code + 20, p.z);
}

int DxfWriter::BeginSection(const char* name)
{
    WritePair(0, "SECTION");
    return WritePair(2, name);
}

int DxfWriter::EndSection()
{
    return WritePair(0, "ENDSEC");
}

int DxfWriter::WriteEof()
{
    return WritePair(0, "EOF");
}

int DxfWriter::WriteVariable(const char* name, int code, const char* value)
{
    WritePair(9, name);
    return WritePair(code, value);
}

int DxfWriter::WriteVariable2D(const char* name, int code1, const char* value1, int code2, const char* value2)
{
    WriteVariable(name, code1, value1);
    return WritePair(code2, value2);
}

int DxfWriter::WriteVariable3D(const char* name, int code1, const char* value1, int code2, const char* value2,
                               int code3, const char* value3)
{
    WriteVariable2D(name, code1, value1, code2, value2);
    return WritePair(code3, value3);
}

int DxfWriter::Checkpoint()
{
    const int clear = !error && !lost;
    error = 0;
    return clear;
}

std::string DxfWriter::NextHandle()
{
    char text[16];
    std::snprintf(text, sizeof(text), "%X", unsigned(handle++));
    return text;
}

int DxfWriter::LayerName(kglLayer* layer, std::string* out)
{
    if (!layer) {
        *out = "0";
        return 1;
    }
    std::string name = layer->name.ToUtf8();
    if (name.size() > size_t(kDxfLayerNameBytes)) {
        size_t cut = kDxfLayerNameBytes;
        // Continuation bytes (10xxxxxx) belong to the character before them: cut before its lead.
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            cut--;
        name.resize(cut);
    }
    // Control characters go too: a line break would end the value line and start pairs of the
    // name's own.
    for (char& c : name)
        if (uint8_t(c) <= ' ')
            c = '_';
    *out = name;
    return 1;
}

std::string DxfWriter::EntityLayer(kglLeaf* leaf) const
{
    std::string name = "0";
    if (Modern())
        LayerName(*leaf->GetLayerPtr(), &name);
    return name;
}

void DxfWriter::WriteEntityStart(const char* kind, const std::string& layer, const char* colour, const char* marker,
                                 const char* marker2)
{
    WritePair(0, kind);
    WritePair(5, NextHandle());
    if (Modern())
        WritePair(100, "AcDbEntity");
    WritePair(8, layer);
    WritePair(62, colour);
    if (Modern() && marker)
        WritePair(100, marker);
    if (Modern() && marker2)
        WritePair(100, marker2);
}
