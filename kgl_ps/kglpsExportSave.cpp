// The last steps of a file export: names and colours from the leaves, the turn from z-up to
// y-up, the assembly of the parts, the part file with its side file telling the model unit,
// and the parts taken out of the session afterwards.
#include <cstdio>
#include <string>

#include "core/kglFile.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUnitTable.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/pk_part.h"
#include "scene/kglLeaf.h"

namespace {

// Name of the attribute definition that carries the model unit's name on exported parts.
constexpr char kUnitAttdef[] = "QmUserUnit";
constexpr uint32_t kShortestFileName = 5;

// Looks the definition up first, so it is created at most once per session. A new definition can
// sit on assemblies, instances and bodies and has one string field.
int RealizeUnitAttdef()
{
    if (int attdef = kglpsFindAttdef(kUnitAttdef))
        return attdef;
    static const PK_CLASS_t owners[] = {PK_CLASS_assembly, PK_CLASS_instance, PK_CLASS_body};
    static const int fields[] = {PK_ATTRIB_field_string_c};
    const PK_ATTDEF_sf_t sf{kUnitAttdef, PK_ATTRIB_class_01, 3, owners, 1, fields};
    int attdef = 0;
    PK_ATTDEF_create(&sf, &attdef);
    return attdef;
}

// The name the file takes and whether it is written as text: the native model extensions get
// ".x_t" added, the text extensions stay text, anything else is binary.
void ApplyExtensionRule(kglString& name, bool& text)
{
    // For example, "part.ORD" has the extension "ord", becomes "part.ORD.x_t" and is written as
    // text. "a.xmt_txt" keeps its name and is text. "a.bin" and any name without a dot are binary.
    const int dot = name.ReverseFind(u".");
    kglString extension = dot >= 0 ? name.Mid(dot + 1, int(name.GetLength()) - dot - 1) : kglString();
    extension.MakeLower();
    text = false;
    if (dot < 0)
        return;
    if (extension == kglString(u"ord") || extension == kglString(u"qm")) {
        name += u".x_t";
        text = true;
    } else {
        text = extension == kglString(u"x_t") || extension == kglString(u"xmt_txt");
    }
}

}  // namespace

// Sets the name whenever the leaf answers one, and the colour only when ExportColors is on.
// Answers 1 for any given leaf, even one that supplies neither.
int kglpsExport::SetAttributesFromLeaf(kglLeaf* leaf, const int& entity)
{
    if (!leaf)
        return 0;
    if (auto* name = reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME)))
        kglpsUtils::SetEntityName(entity, *name, options.SetUnicodeNames);
    if (options.ExportColors)
        if (auto* colour = reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)))
            kglpsUtils::SetEntityColor(entity, *colour);
    return 1;
}

// Only bodies, instances and assemblies get the unit, and only when unit is a known index into
// kglpsUnits. Any other case answers 1 with no change.
int kglpsExport::SetCustomAttributes(const int& part)
{
    const int cls = kglpsClassOf(part);
    if ((cls != PK_CLASS_body && cls != PK_CLASS_instance && cls != PK_CLASS_assembly) || !kglpsIsUnit(unit))
        return 1;
    if (int attrib = kglpsRealizeAttrib(part, RealizeUnitAttdef()))
        PK_ATTRIB_set_string(attrib, 0, kglpsUnits[unit].name);
    return 1;
}

int kglpsExport::RotatePartsZToY(const std::vector<int>& parts)
{
    return kglpsTurnPartsAboutX(parts, -kglpsQuarterTurn);
}

// On full success, parts is replaced by the single assembly, and each instance is named after its
// part. If any instance fails, the instances made so far are deleted, the answer is 0 and parts is
// unchanged.
int kglpsExport::MakeAssembly(std::vector<int>& parts)
{
    if (parts.empty())
        return 1;
    int assembly = 0;
    if (PK_ASSEMBLY_create_empty(&assembly) != PK_ERROR_no_errors || !assembly)
        return 0;
    bool all = true;
    for (int part : parts) {
        int instance = 0;
        if (PK_INSTANCE_create(assembly, part, &instance) != PK_ERROR_no_errors) {
            all = false;
            continue;
        }
        kglString name;
        kglpsUtils::GetEntityName(part, name);
        kglpsUtils::SetEntityName(instance, name, options.SetUnicodeNames);
    }
    if (all) {
        parts.assign(1, assembly);
        return 1;
    }
    std::vector<int> instances = kglpsAskList(PK_ASSEMBLY_ask_instances, assembly);
    if (!instances.empty())
        PK_ENTITY_delete(int(instances.size()), instances.data());
    return 0;
}

int kglpsExport::SaveParts(const std::vector<int>& parts, const kglString& file)
{
    // A name shorter than five characters is refused before anything else. For example, "a.qm" has
    // only 4.
    if (file.GetLength() < kShortestFileName)
        return 0;
    kglString name(file);
    bool text = false;
    ApplyExtensionRule(name, text);
    if (parts.empty())
        return 0;
    // The unit attribute goes on the first part only. After MakeAssembly that part is the
    // assembly.
    SetCustomAttributes(parts.front());
    const PK_TOKEN_t format = text ? PK_TOKEN_t(PK_transmit_format_text_c) : PK_TOKEN_t(PK_transmit_format_binary_c);
    const PK_PART_transmit_o_t transmit{3, format, PK_LOGICAL_true, options.TransmitVersion, PK_LOGICAL_false, 0};
    if (PK_PART_transmit(int(parts.size()), parts.data(), name.ToUtf8().c_str(), &transmit) != PK_ERROR_no_errors)
        return 0;
    if (options.CreateInfoFile) {
        char line[32];
        // The side file holds one line, for example "OrdUnit=3\r\n" for unit 3. It is written
        // under the final part file name with ".ordinfo" added.
        const int length = std::snprintf(line, sizeof line, "OrdUnit=%d\r\n", unit);
        kglWriteFileAtomic((name + u".ordinfo").ToUtf8(), line, size_t(length));
    }
    return 1;
}

// The class of the first part decides what is deleted. An assembly takes its instances and their
// parts with it. Bodies are deleted as listed. Any other class answers 0 and deletes nothing.
int kglpsExport::DeleteParts(const std::vector<int>& parts)
{
    if (parts.empty())
        return 1;
    std::vector<int> doomed;
    switch (kglpsClassOf(parts.front())) {
    case PK_CLASS_assembly:
        doomed.push_back(parts.front());
        for (int instance : kglpsAskList(PK_ASSEMBLY_ask_instances, parts.front())) {
            PK_INSTANCE_sf_t sf{};
            doomed.push_back(instance);
            if (PK_INSTANCE_ask(instance, &sf) == PK_ERROR_no_errors)
                doomed.push_back(sf.part);
        }
        break;
    case PK_CLASS_body:
        doomed = parts;
        break;
    default:
        return 0;
    }
    PK_ENTITY_delete(int(doomed.size()), doomed.data());
    return 1;
}
