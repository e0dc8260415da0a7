// Face names matched to font files through fontconfig.
#include "KGL_Lorix/kglLX_FontFile.h"

#include <fontconfig/fontconfig.h>

#include <vector>

namespace {

constexpr const char* FallbackFamily = "Liberation Sans";
// This weight is used when the caller passes 0 or less.
constexpr int kRegularWeight = 400;

// Only ASCII letters are lowered and other bytes are kept, so family names compare
// case-insensitively for ASCII alone.
std::string Lowered(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The file of the family or of one it is strongly bound to; empty when fontconfig offers only
// unrelated faces.
std::string RelatedFontFile(const std::string& family, int weight, bool italic, int& index)
{
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return file;
    // The requested family is added with a strong binding, so it is always among the accepted
    // names below.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : kRegularWeight));
    if (italic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::vector<std::string> accepted;
    FcValue value;
    FcValueBinding binding;
    // The accepted names are collected before the match because the pattern is destroyed right
    // after FcFontMatch.
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            accepted.push_back(Lowered(reinterpret_cast<const char*>(value.u.s)));

    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return file;
    FcChar8 *matched = nullptr, *path = nullptr;
    bool related = false;
    // Each family of the matched font is compared with every accepted name. The loop stops at the
    // first hit.
    for (int i = 0; !related && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
        for (const std::string& name : accepted)
            related = related || name == Lowered(reinterpret_cast<const char*>(matched));
    if (related && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        // A font without an index entry is taken as face 0.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return file;
}

}  // namespace

std::string kglLX_FontFile(const std::string& family, int weight, bool italic, int& index)
{
    // An empty family goes straight to the fallback. If the fallback also has no file, the result
    // is empty and index is left unchanged.
    std::string file = family.empty() ? std::string() : RelatedFontFile(family, weight, italic, index);
    return file.empty() ? RelatedFontFile(FallbackFamily, weight, italic, index) : file;
}
