// Entity names, colours, the description index and the names of kernel classes.
#include <cstdio>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"

// Cached token of the description-index attribute definition, where 0 means it has not been looked
// up yet. GetDescIdxAttribute fills it on first use, and ForgetSessionTags sets it back to 0 so
// the next session looks it up again.
int kglpsUtils::attdefDescIdx = 0;

namespace {

// Names of the attribute definitions found through kglpsFindAttdef: the 8-bit name, the unicode
// name, the colour kept on faces, edges or vertices, and the body-level colour.
const char* const kName = "SDL/TYSA_NAME";
const char* const kUName = "SDL/TYSA_UNAME";
const char* const kColour = "SDL/TYSA_COLOUR";
const char* const kBodyColour = "SDL/TYSA_COLOUR_2";
// Not const because GetDescIdxAttributeName hands it out as a plain char pointer.
char kDescIdName[] = "QmDescId";

struct ClassName {
    int token;
    const char* name;
};
// Kernel class tokens with their printed names, searched linearly by GetPkClassName; the 5001 to
// 5012 topology tokens are also what TopolName in the dump code accepts.
const ClassName kClassNames[] = {
    {1002, "topol"}, {2002, "curve"}, {2003, "surf"}, {3001, "line"}, {3002, "circle"},
    {3003, "ellipse"}, {3004, "icurve"}, {3005, "bcurve"}, {3006, "spcurve"}, {3007, "fcurve"},
    {3008, "cpcurve"}, {3009, "trcurve"}, {4001, "plane"}, {4002, "cylinder"}, {4003, "cone"},
    {4004, "sphere"}, {4005, "torus"}, {4006, "bsurf"}, {4007, "blendsf"}, {4008, "offset"},
    {4009, "swept"}, {4010, "spun"}, {4011, "fsurf"}, {5001, "vertex"}, {5002, "edge"},
    {5003, "loop"}, {5004, "face"}, {5005, "shell"}, {5006, "body"}, {5007, "instance"},
    {5008, "assembly"}, {5010, "fin"}, {5011, "region"}, {5012, "part"},
};

// Finds the description-index definition by name. Only when it is missing and create is set does
// it make one that edges and faces may own, with a single integer field; with create false a
// missing definition gives 0.
int DescIdAttdef(bool create)
{
    int attdef = kglpsFindAttdef(kDescIdName);
    if (attdef || !create)
        return attdef;
    const PK_CLASS_t owners[] = {PK_CLASS_edge, PK_CLASS_face};
    const int fields[] = {PK_ATTRIB_field_integer_c};
    PK_ATTDEF_sf_t sf{kDescIdName, PK_ATTRIB_class_01, 2, owners, 1, fields};
    PK_ATTDEF_create(&sf, &attdef);
    return attdef;
}

// Sets the three colour values on the entity's attribute, made when missing.
bool SetColour(int entity, int attdef, const kglVector4& colour)
{
    // Alpha is dropped here: only x, y and z go into the three doubles, and an attribute that
    // cannot be made or written gives false.
    int attrib = kglpsRealizeAttrib(entity, attdef);
    const double rgb[3] = {colour.x, colour.y, colour.z};
    return attrib && PK_ATTRIB_set_doubles(attrib, 0, 3, rgb) == PK_ERROR_no_errors;
}

}  // namespace

// Linear search of the table; -1 and any token that is not in it get marked texts instead of a
// name.
const char* kglpsUtils::GetPkClassName(int classToken)
{
    for (const ClassName& c : kClassNames)
        if (c.token == classToken)
            return c.name;
    if (classToken == -1)
        return "<Entity unavailable>";
    // Unknown-token text lives in one static buffer, so it stays valid only until the next unknown
    // token is named. Forty characters hold the text with the longest int.
    static char unknown[40];
    snprintf(unknown, sizeof unknown, "<unknown class #%d>", classToken);
    return unknown;
}

// Prefers the unicode name and falls back to the 8-bit name read as UTF-8. Returns 1 for entity 0
// with an empty name, and 0 when neither name attribute is present or readable.
int kglpsUtils::GetEntityName(int entity, kglString& name)
{
    name.Empty();
    if (entity == 0)
        return 1;
    if (int attrib = kglpsFirstAttrib(entity, kglpsFindAttdef(kUName))) {
        PK_UCHAR_t* text = nullptr;
        if (PK_ATTRIB_ask_ustring(attrib, 0, &text) == PK_ERROR_no_errors && text) {
            kglpsKernelArray<PK_UCHAR_t> hold(text);
            std::u16string wide;
            // Each kernel character becomes one UTF-16 code unit, the inverse of how SetEntityName
            // builds the unicode name.
            for (const PK_UCHAR_t* p = text; *p; ++p)
                wide.push_back(char16_t(*p));
            name.Set(std::u16string_view(wide));
            return 1;
        }
    }
    name.Empty();
    int attrib = kglpsFirstAttrib(entity, kglpsFindAttdef(kName));
    char* text = nullptr;
    // A missing or unreadable 8-bit name is the only failing outcome; an attribute whose string
    // comes back null still counts as named, with empty text.
    if (!attrib || PK_ATTRIB_ask_string(attrib, 0, &text) != PK_ERROR_no_errors)
        return 0;
    kglpsKernelArray<char> hold(text);
    if (text)
        name.SetUtf8(text);
    return 1;
}

// Writes the 8-bit name as UTF-8, then either writes the unicode name or deletes every unicode
// name attribute so that GetEntityName falls back to the 8-bit one. A definition that is not found
// counts as success for its half, and the result is 1 only when both halves succeed.
int kglpsUtils::SetEntityName(int entity, const kglString& name, int setUnicode)
{
    std::string utf8 = name.ToUtf8();
    bool named = true;
    if (int attdef = kglpsFindAttdef(kName)) {
        int attrib = kglpsRealizeAttrib(entity, attdef);
        named = attrib && PK_ATTRIB_set_string(attrib, 0, utf8.c_str()) == PK_ERROR_no_errors;
    }
    bool unicode = true;
    if (int attdef = kglpsFindAttdef(kUName)) {
        if (setUnicode) {
            // Each UTF-16 unit of the name is copied into one kernel character, and the list is
            // zero-terminated.
            std::vector<PK_UCHAR_t> wide(name.View().begin(), name.View().end());
            wide.push_back(0);
            int attrib = kglpsRealizeAttrib(entity, attdef);
            unicode = attrib && PK_ATTRIB_set_ustring(attrib, 0, wide.data()) == PK_ERROR_no_errors;
        } else {
            int n;
            unicode = PK_ENTITY_delete_attribs(entity, attdef, &n) == PK_ERROR_no_errors;
        }
    }
    return named && unicode;
}

// Reads only x, y and z and leaves w as it was, and only from an attribute holding exactly three
// doubles.
int kglpsUtils::GetEntityColor(int entity, const int& definition, kglVector4& colour)
{
    int attrib = kglpsFirstAttrib(entity, definition);
    int n = 0;
    double* values = nullptr;
    if (!attrib || PK_ATTRIB_ask_doubles(attrib, 0, &n, &values) != PK_ERROR_no_errors)
        return 0;
    kglpsKernelArray<double> hold(values);
    if (n != 3)
        return 0;
    colour.x = values[0];
    colour.y = values[1];
    colour.z = values[2];
    return 1;
}

// Only bodies have a colour. Faces, then edges, then vertices are tried, and only the first
// carrier's colour is read; this matches SetEntityColor, which writes the same value to all of
// them. The body-level colour attribute is the fallback.
int kglpsUtils::GetEntityColor(int entity, kglVector4& colour)
{
    // Starting at opaque black means a failing read leaves (0, 0, 0, 1), and a successful one
    // keeps w at 1 because only x, y and z are read.
    colour = kglVector4(0, 0, 0, 1);
    if (kglpsClassOf(entity) != PK_CLASS_body)
        return 0;
    if (int attdef = kglpsFindAttdef(kColour)) {
        std::vector<int> carriers = kglpsAskList(PK_BODY_ask_faces, entity);
        if (carriers.empty())
            carriers = kglpsAskList(PK_BODY_ask_edges, entity);
        if (carriers.empty())
            carriers = kglpsAskList(PK_BODY_ask_vertices, entity);
        if (!carriers.empty() && GetEntityColor(carriers[0], attdef, colour))
            return 1;
    }
    int bodyAttdef = kglpsFindAttdef(kBodyColour);
    return bodyAttdef ? GetEntityColor(entity, bodyAttdef, colour) : 0;
}

// An assembly colours each of its parts and answers 1 only if all of them succeeded; it carries on
// after a failing part so the rest still get the colour. Classes other than assembly and body, and
// a missing colour definition, answer 1 with nothing written.
int kglpsUtils::SetEntityColor(int entity, const kglVector4& colour)
{
    int cls = kglpsClassOf(entity);
    if (cls == PK_CLASS_assembly) {
        int all = 1;
        for (int part : kglpsAskList(PK_ASSEMBLY_ask_parts, entity))
            all &= SetEntityColor(part, colour);
        return all;
    }
    if (cls != PK_CLASS_body)
        return 1;
    int attdef = kglpsFindAttdef(kColour);
    if (!attdef)
        return 1;
    bool coloured = false;
    // Every face and then every edge gets the colour; the first failure returns 0 and leaves the
    // earlier ones already coloured.
    for (auto ask : {PK_BODY_ask_faces, PK_BODY_ask_edges})
        for (int topol : kglpsAskList(ask, entity)) {
            if (!SetColour(topol, attdef, colour))
                return 0;
            coloured = true;
        }
    // A body of points alone keeps its colour on its vertices, where reading looks for it.
    if (!coloured)
        for (int vertex : kglpsAskList(PK_BODY_ask_vertices, entity))
            if (!SetColour(vertex, attdef, colour))
                return 0;
    return 1;
}

// On a face or edge, this writes index as the single integer or, with remove, deletes the
// attribute. A body accepts only removal, which deletes the attribute across the whole part,
// including its faces and edges as the tests check. Other classes, entity 0, and removal before
// the definition exists answer 1 with nothing done.
int kglpsUtils::SetDescIdxAttribute(int entity, unsigned index, int remove)
{
    if (entity == 0)
        return 1;
    int attdef = DescIdAttdef(false);
    if (!attdef && remove)
        return 1;
    int cls = kglpsClassOf(entity);
    if (cls == PK_CLASS_body) {
        if (!remove)
            return 0;
        PK_PART_delete_attribs_o_t options{1, PK_PART_attribs_all_c};
        int n;
        if (PK_PART_delete_attribs(entity, attdef, &options, &n) != PK_ERROR_no_errors)
            return 0;
    } else if (cls != PK_CLASS_edge && cls != PK_CLASS_face) {
        return 1;
    }
    // The definition is made here when it is missing, so the first set creates it.
    attdef = DescIdAttdef(true);
    int attrib = kglpsFirstAttrib(entity, attdef);
    if (remove) {
        int n;
        if (attrib)
            PK_ENTITY_delete_attribs(entity, attdef, &n);
        return 1;
    }
    // A failure to make the attribute still answers 1.
    if (!attrib && PK_ATTRIB_create_empty(entity, attdef, &attrib) != PK_ERROR_no_errors)
        return 1;
    // The unsigned index is stored as a signed int and converted back on reading, so an index of
    // 0xFFFFFFFF reads back as the same value that a missing attribute gives.
    int value = int(index);
    PK_ATTRIB_set_ints(attrib, 0, 1, &value);
    return 1;
}

// Answers 0xFFFFFFFF when the entity has no index attribute or the attribute holds no integers;
// otherwise it answers the first integer as unsigned.
unsigned kglpsUtils::GetDescIdxAttribute(int entity)
{
    // While the definition does not exist the cache stays 0, and the lookup repeats on every call.
    if (!attdefDescIdx)
        attdefDescIdx = DescIdAttdef(false);
    int attrib = kglpsFirstAttrib(entity, attdefDescIdx);
    int n = 0;
    int* values = nullptr;
    if (!attrib || PK_ATTRIB_ask_ints(attrib, 0, &n, &values) != PK_ERROR_no_errors)
        return 0xFFFFFFFF;
    kglpsKernelArray<int> hold(values);
    return n > 0 ? unsigned(values[0]) : 0xFFFFFFFF;
}

char* kglpsUtils::GetDescIdxAttributeName() { return kDescIdName; }

// Clears the cached definition tokens so they are looked up again rather than reused from an
// earlier session.
void kglpsUtils::ForgetSessionTags()
{
    attdefFID = 0;
    attdefDescIdx = 0;
}
