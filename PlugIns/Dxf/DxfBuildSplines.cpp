// DXF spline geometry and embedded solids: SPLINE as a NURBS curve, the B-spline POLYLINE mesh
// as a NURBS surface, and 3DSOLID, BODY and REGION decoded to SAT files for the solid translator.
#include "PlugIns/Dxf/DxfPolyline.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "PlugIns/kglPluginServices.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

int DxfReader::BuildSpline(kglGroup* target)
{
    DxfCommon common;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    kglVector4 current(0, 0, 0, 1);
    bool pending = false;
    int degree = 0;
    auto complete = [&] {
        if (pending)
            points.Append(current);
        pending = false;
    };
    int next = ReadGroups([&](int c, const char* v) {
        // Only groups 62 and 8 reach the common reader.
        if (c == 62) {
            common.Read(*this, c, v);
            return;
        }
        // A point stays pending from its group 10 until a group other than 20, 30 or 41 (its
        // weight) arrives, so those may follow it in any order.
        if (c == 20 || c == 30 || c == 41) {
            (c == 20 ? current.y : c == 30 ? current.z : current.w) = Real(v);
            pending = true;
            return;
        }
        complete();
        if (c == 10) {
            current = kglVector4(Real(v), 0, 0, 1);
            pending = true;
        } else if (c == 40) {
            knots.Append(Real(v));
        } else if (c == 71) {
            degree = DxfInt(v, degree);
        } else if (c == 8) {
            common.Read(*this, c, v);
        }
    });
    // The last pending point is flushed after the final group.
    complete();
    if (!next)
        return 0;
    // Knots that do not match the points and the order make no curve the NURBS code can take.
    if (nonFinite || degree < 1 || uint32_t(degree) >= points.GetCount() ||
        knots.GetCount() != points.GetCount() + uint32_t(degree) + 1)
        return next;
    // E.g. degree 3 with 4 points needs 8 knots and gives order 4.
    int order = degree + 1;
    kglLeaf* leaf = NewLeaf(0, "SPLINE");
    if (!leaf)
        return next;
    if (!DxfAddCurve(leaf, points.ItemPtr(0), points.GetCount(), knots.ItemPtr(0), order, 0))
        return DropEntity(leaf, next);
    SetLeafColour(leaf, common.colour);
    AddLeaf(leaf, target, common.layer);
    return next;
}

int DxfReader::BuildSmoothMesh(const Polyline& header, int degree)
{
    // counts[0] rows of counts[1] columns; with both 0 the vertices are read until another kind of
    // entity and squared off below.
    uint64_t m = uint64_t(header.counts[0]), n = uint64_t(header.counts[1]);
    bool counted = m || n;
    uint64_t records = counted ? m * n + uint64_t(header.counts[2]) * uint64_t(header.counts[3]) : UINT64_MAX;
    kglFastMesh<Vertex> read;
    bool fits = !counted || CountFits(records);
    // A count the rest of the file cannot hold reads no vertices and builds nothing.
    int stop = ReadVertices(header.next, fits ? records : 0, read, 8);
    if (!stop || nonFinite || !fits)
        return stop;
    // An uncounted mesh must end at SEQEND; otherwise 0 is returned instead of the stopping kind.
    if (!counted && stop != DXF_SEQEND)
        return 0;
    uint32_t rows, columns;
    if (counted) {
        rows = uint32_t(m);
        columns = uint32_t(n);
    } else {
        // Rows are the floor of the square root and columns the whole rows, e.g. 20 vertices give
        // 4 rows of 5.
        rows = uint32_t(std::sqrt(double(read.GetCount())));
        columns = rows ? read.GetCount() / rows : 0;
    }
    int order = degree + 1;
    // A mesh without enough usable vertices for its rows makes no surface.
    if (rows < uint32_t(order) || columns < uint32_t(order) || uint64_t(rows) * columns > read.GetCount())
        return stop;
    kglLeaf* leaf = NewLeaf(1, "BSpline");
    if (!leaf)
        return stop;
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, 0));
    uint32_t count = rows * columns;
    // Columns run along U and rows along V, each with clamped uniform knots of the surface's
    // order.
    bool ok = desc && desc->mshPoints.SetCount(count, 0) && desc->mshPointFlags.SetCount(count, 0) &&
              DxfClampedKnots(desc->mshKnotsU, columns, order) && DxfClampedKnots(desc->mshKnotsV, rows, order);
    if (!ok)
        return DropEntity(leaf, stop);
    for (uint32_t i = 0; i < count; i++) {
        desc->mshPoints[i] = read[i].point;
        // Every point gets weight 1 and flag 1.
        desc->mshPoints[i].w = 1;
        desc->mshPointFlags[i] = 1;
    }
    desc->nOrderU = desc->nOrderV = order;
    desc->nPointsU = columns;
    desc->nPointsV = rows;
    // Flag 2 marks a mesh closed in M (bit 1) and flag 1 one closed in N (bit 32).
    desc->nFlags = (header.closed ? 2 : 0) | (header.flags & 32 ? 1 : 0);
    SetLeafColour(leaf, header.common.colour);
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = header.matrix;
    *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_EDIT_TOOL_PTR)) = 1;
    AddLeaf(leaf, header.target, header.layer);
    return stop;
}

namespace {

// One group 1 line of an embedded solid in SAT form: printable bytes mirrored (159 - b), tabs
// and spaces as spaces, and the space after a caret (which becomes "A") left out.
void WriteSatLine(std::FILE* file, const char* text)
{
    std::string line;
    bool afterCaret = false;
    for (const char* p = text; *p; p++) {
        unsigned char b = static_cast<unsigned char>(*p);
        // Bytes outside 33 to 127 pass through unchanged except tabs, which become spaces.
        char out = b >= 33 && b <= 127 ? char(159 - b) : b == '\t' ? ' ' : char(b);
        // afterCaret holds only for the character right after an emitted 'A', so a space further
        // on is kept.
        if (out == ' ' && afterCaret) {
            afterCaret = false;
            continue;
        }
        afterCaret = out == 'A';
        line += out;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file);
}

}  // namespace

int DxfReader::BuildAcisSolid(kglGroup* target)
{
    // Releases from 1016 on are skipped whole.
    if (acadRelease >= 1016)
        return SkipEntity();
    char name[300];
    kglWideToUtf8 folder(kglGetEnvironment().tempFolder.GetBuffer());
    // solCounter gives each solid its own name, e.g. 0 gives ACISData00000.sat in the temp folder,
    // or a relative name when the folder is null.
    std::snprintf(name, sizeof(name), "%sACISData%05d.sat", folder.Get() ? folder.Get() : "", solCounter++);
    std::FILE* file = std::fopen(name, "w");
    // A file that cannot be opened skips the entity's groups unread.
    if (!file)
        return SkipEntity();
    char layer[256] = "";
    // Each group 1 is one SAT line; group 8 names the layer.
    int next = ReadGroups([&](int c, const char* v) {
        if (c == 1)
            WriteSatLine(file, v);
        else if (c == 8)
            std::snprintf(layer, sizeof(layer), "%s", v);
    });
    bool written = std::fclose(file) == 0;
    // The solid is imported only when the groups were read through and the file closed without
    // error.
    if (next && written) {
        kglGroup* group = kglHostNewGroup();
        if (group) {
            reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME))->Set(u"3DModelerData");
            kglGroup* parent = target ? target : targetGroup;
            // The group is in the scene before CTImport is called with it, and is taken out and
            // deleted when the translator is missing or fails.
            parent->Send(NODE_MSG_ADD_CHILD, group);
            kglString path;
            path.SetUtf8(name);
            if (!CTImport || !CTImport(path.GetBuffer(), group)) {
                parent->Send(NODE_MSG_REMOVE_CHILD, group, 0);
                group->Delete();
            } else if (!target) {
                if (kglLayer* onLayer = FindOrCreateLayer(layer, nullptr)) {
                    world->SetCurrentLayer(onLayer);
                    AssignLayer(group, onLayer);
                }
            }
        }
    }
    // The SAT text is the translator's input only: it goes on every path.
    if (deleteTemporaryFiles)
        std::remove(name);
    return next;
}
