// The one copy of a typed shader value, shared by the stored parameters and the renderers'
// parameter records, whose fields carry the same values under partly different names.
#pragma once

#include "scene/kglBinaryData.h"
#include "scene/kglRendShaderParam.h"
#include "scene/kglShaderList.h"

// The fields whose names differ between the two.
namespace kglShaderValueFields {
inline int32_t& ChoiceOf(kglShaderParam& p) { return p.enumValue; }
inline int32_t ChoiceOf(const kglShaderParam& p) { return p.enumValue; }
inline int32_t& ChoiceOf(kglRend_ShaderParam& r) { return r.choiceValue; }
inline int32_t ChoiceOf(const kglRend_ShaderParam& r) { return r.choiceValue; }
inline kglString& PathOf(kglShaderParam& p) { return p.fileValue; }
inline const kglString& PathOf(const kglShaderParam& p) { return p.fileValue; }
inline kglString& PathOf(kglRend_ShaderParam& r) { return r.path; }
inline const kglString& PathOf(const kglRend_ShaderParam& r) { return r.path; }
inline kglString& TextOf(kglShaderParam& p) { return p.textValue; }
inline const kglString& TextOf(const kglShaderParam& p) { return p.textValue; }
inline kglString& TextOf(kglRend_ShaderParam& r) { return r.text; }
inline const kglString& TextOf(const kglRend_ShaderParam& r) { return r.text; }
}  // namespace kglShaderValueFields

// The value of the given type, binary data by content; a sub-shader (type 7) and types beyond
// 14 carry nothing copied here.
template <class Dst, class Src>
void kglCopyShaderValue(int32_t type, Dst& d, const Src& s)
{
    using namespace kglShaderValueFields;
    switch (type) {
    case SHADER_PARAM_FLOAT: d.floatValue = s.floatValue; break;
    case SHADER_PARAM_INT: d.intValue = s.intValue; break;
    case SHADER_PARAM_COLOR: d.color = s.color; break;
    case SHADER_PARAM_POINT: d.point = s.point; break;
    case SHADER_PARAM_VECTOR: d.vector = s.vector; break;
    case SHADER_PARAM_STRING: d.stringValue = s.stringValue; break;
    case SHADER_PARAM_BOOLEAN: d.boolValue = s.boolValue; break;
    case SHADER_PARAM_ENUM:
    case SHADER_PARAM_BITFIELD: ChoiceOf(d) = ChoiceOf(s); break;
    case SHADER_PARAM_FILE:
    case SHADER_PARAM_DIRECTORY:
    case SHADER_PARAM_SAVE_FILE: PathOf(d) = PathOf(s); break;
    case SHADER_PARAM_TEXT: TextOf(d) = TextOf(s); break;
    case SHADER_PARAM_EXTERN_APP: *d.binaryData = *s.binaryData; break;
    default: break;
    }
}
