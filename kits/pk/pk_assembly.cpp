// Assemblies and their instances, the transforms that place them, and parts written to files
// through the frustrum. A file holds the memory stream of the parts; an assembly is written as
// the bodies of its instances, placed by their transforms.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

namespace pk {
namespace {

constexpr int kHexBytesPerLine = 32;

bool Finite(const PK_VECTOR_t& v) { return std::isfinite(v.coord[0]) && std::isfinite(v.coord[1]) && std::isfinite(v.coord[2]); }

PK_TRANSF_t NewTransf(const gp_Trsf& trsf, PK_ENTITY_t owner)
{
    auto data = std::make_unique<TransfData>();
    data->trsf = trsf;
    return NewEntity(PK_CLASS_transf, std::move(data), owner);
}

gp_Trsf TrsfOf(PK_TRANSF_t transf)
{
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    return t ? t->trsf : gp_Trsf();
}

// The bodies a part stands for, each with its placement; false for a part that is neither a
// body nor an assembly, or an assembly that holds itself.
bool CollectBodies(PK_PART_t part, const gp_Trsf& placement, int depth,
                   std::vector<std::pair<PK_BODY_t, gp_Trsf>>& out)
{
    if (Body(part)) {
        out.emplace_back(part, placement);
        return true;
    }
    auto* a = FindData<AssemblyData>(part, PK_CLASS_assembly);
    if (!a || depth > 64)
        return false;
    for (PK_INSTANCE_t i : a->instances) {
        auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        if (!CollectBodies(instance->part, placement.Multiplied(TrsfOf(instance->transf)), depth + 1, out))
            return false;
    }
    return true;
}

// The bodies to transmit: placed copies for moved instances; the copies are the caller's to
// delete.
PK_ERROR_code_t PlacedBodies(const std::vector<std::pair<PK_BODY_t, gp_Trsf>>& placed, std::vector<PK_BODY_t>& bodies,
                             std::vector<PK_BODY_t>& copies)
{
    for (const auto& [body, trsf] : placed) {
        if (trsf.Form() == gp_Identity) {
            bodies.push_back(body);
            continue;
        }
        PK_BODY_t copy = 0;
        if (PK_ERROR_code_t code = PK_ENTITY_copy(body, &copy))
            return code;
        copies.push_back(copy);
        PK_TRANSF_t transf = NewTransf(trsf, 0);
        PK_ERROR_code_t code = PK_BODY_transform(copy, transf, 1e-6);
        RemoveEntity(transf);
        if (code)
            return code;
        bodies.push_back(copy);
    }
    return PK_ERROR_no_errors;
}

std::string HexLines(const char* bytes, int n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += kDigits[uint8_t(bytes[i]) >> 4];
        text += kDigits[uint8_t(bytes[i]) & 15];
        if ((i + 1) % kHexBytesPerLine == 0 || i + 1 == n)
            text += '\n';
    }
    return text;
}

// Writes the chain to a file opened through the frustrum; the file replaces an older one only
// when every write and the close succeeded.
PK_ERROR_code_t WriteFile(const char* name, const char* key, bool text, const PK_MEMORY_block_t& chain)
{
    PK_SESSION_frustrum_t f{};
    PK_SESSION_ask_frustrum(&f);
    if (!f.open_write || !f.write || !f.close)
        return Fail(name, PK_ERROR_no_frustrum);
    const int guise = PK_FRU_guise_transmit, format = text ? PK_FRU_format_text : PK_FRU_format_binary;
    const int keyLength = int(std::char_traits<char>::length(key)), headerLength = 0;
    int stream = 0, status = 0;
    f.open_write(&guise, &format, key, &keyLength, "", &headerLength, &stream, &status);
    if (status != 0)
        return Fail(name, PK_ERROR_file_failed);
    bool written = true;
    for (const PK_MEMORY_block_t* b = &chain; b && written; b = b->next) {
        std::string lines = text ? HexLines(b->bytes, b->n_bytes) : std::string(b->bytes, size_t(b->n_bytes));
        const int count = int(lines.size());
        f.write(&guise, &stream, &count, lines.data(), &status);
        written = status == 0;
    }
    const int action = written ? PK_FRU_close_keep : PK_FRU_close_delete;
    f.close(&guise, &stream, &action, &status);
    return written && status == 0 ? PK_ERROR_no_errors : Fail(name, PK_ERROR_file_failed);
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_PART_transmit(int n_parts, const PK_PART_t* parts, const char* key,
                                 const PK_PART_transmit_o_t* options)
{
    const char* name = "PK_PART_transmit";
    PK_ENTRY(name);
    const PK_TOKEN_t format = options ? options->transmit_format : PK_transmit_format_binary_c;
    if (n_parts <= 0 || !parts || !key || !*key ||
        (format != PK_transmit_format_binary_c && format != PK_transmit_format_text_c))
        return Fail(name, PK_ERROR_bad_value);
    std::vector<std::pair<PK_BODY_t, gp_Trsf>> placed;
    for (int i = 0; i < n_parts; ++i)
        if (!CollectBodies(parts[i], gp_Trsf(), 0, placed))
            return Fail(name, Find(parts[i]) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, parts[i]);
    if (placed.empty())
        return Fail(name, PK_ERROR_bad_value);

    std::vector<PK_BODY_t> bodies, copies;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&] { return PlacedBodies(placed, bodies, copies); });
    PK_MEMORY_block_t chain{nullptr, 0, nullptr};
    PK_PART_transmit_o_t memory{3, PK_transmit_format_binary_c, PK_LOGICAL_true,
                                options ? options->transmit_version : 0, PK_LOGICAL_false, 0};
    if (!code)
        code = PK_PART_transmit_b(int(bodies.size()), bodies.data(), &memory, &chain);
    if (!copies.empty())
        PK_ENTITY_delete(int(copies.size()), copies.data());
    if (!code)
        code = WriteFile(name, key, format == PK_transmit_format_text_c, chain);
    PK_MEMORY_block_f(&chain);
    return code ? Fail(name, code) : PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_TRANSF_create_rotation(const PK_VECTOR_t* position, const PK_VECTOR_t* axis, double angle,
                                          PK_TRANSF_t* transf)
{
    const char* name = "PK_TRANSF_create_rotation";
    PK_ENTRY(name);
    if (!transf || !position || !axis || !Finite(*position) || !Finite(*axis) || !std::isfinite(angle))
        return Fail(name, PK_ERROR_bad_value);
    *transf = 0;
    const double* d = axis->coord;
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1e-12)
        return Fail(name, PK_ERROR_bad_value);
    const double* p = position->coord;
    gp_Trsf trsf;
    trsf.SetRotation(gp_Ax1(gp_Pnt(p[0], p[1], p[2]), gp_Dir(d[0], d[1], d[2])), angle);
    *transf = NewTransf(trsf, 0);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_TRANSF_apply(PK_TRANSF_t transf, const PK_VECTOR_t* point, PK_VECTOR_t* image)
{
    const char* name = "PK_TRANSF_apply";
    PK_ENTRY(name);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    if (!t || !point || !image)
        return Fail(name, t ? PK_ERROR_bad_value : PK_ERROR_wrong_class, transf);
    gp_Pnt moved = gp_Pnt(point->coord[0], point->coord[1], point->coord[2]).Transformed(t->trsf);
    *image = PK_VECTOR_t{{moved.X(), moved.Y(), moved.Z()}};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* sf)
{
    const char* name = "PK_INSTANCE_ask";
    PK_ENTRY(name);
    auto* i = FindData<InstanceData>(instance, PK_CLASS_instance);
    if (!i || !sf)
        return Fail(name, i ? PK_ERROR_bad_value : PK_ERROR_wrong_class, instance);
    *sf = PK_INSTANCE_sf_t{i->assembly, i->part, i->transf};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances, PK_INSTANCE_t** instances)
{
    const char* name = "PK_ASSEMBLY_ask_instances";
    PK_ENTRY(name);
    if (!n_instances)
        return Fail(name, PK_ERROR_bad_value);
    *n_instances = 0;
    if (instances)
        *instances = nullptr;
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    if (!a)
        return Fail(name, PK_ERROR_wrong_class, assembly);
    if (instances && !a->instances.empty() && !(*instances = CopyOut(a->instances)))
        return Fail(name, PK_ERROR_memory_full);
    *n_instances = int(a->instances.size());
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ASSEMBLY_transform(PK_ASSEMBLY_t assembly, PK_TRANSF_t transf)
{
    const char* name = "PK_ASSEMBLY_transform";
    PK_ENTRY(name);
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    if (!a || !t)
        return Fail(name, PK_ERROR_wrong_class, a ? transf : assembly);
    for (PK_INSTANCE_t i : a->instances) {
        auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        const PK_TRANSF_t old = instance->transf;
        instance->transf = NewTransf(t->trsf.Multiplied(TrsfOf(old)), assembly);
        if (old)
            RemoveEntity(old);
    }
    return PK_ERROR_no_errors;
}
