// Renderer parameter records: defaults, clamping and values taken from stored parameters.
#include "scene/kglRendShaderParam.h"

#include "scene/kglBinaryData.h"
#include "scene/kglShaderValue.h"

// The binary block is allocated before Reset runs, because Reset empties it; copying is deleted so
// the owned pointer is never shared.
kglRend_ShaderParam::kglRend_ShaderParam() : binaryData(new kglBinaryData)
{
    Reset();
}

kglRend_ShaderParam::~kglRend_ShaderParam()
{
    delete binaryData;
}

void kglRend_ShaderParam::Reset()
{
    type = SHADER_PARAM_NONE;
    hasMinimum = hasMaximum = 0;
    floatMinimum = 0.0;
    floatMaximum = 1.0;
    floatSliderStep = floatSpinStep = 0.1;
    intMinimum = 0;
    intMaximum = 10;
    intSliderStep = intSpinStep = 1;
    linkCategory = -1;
    choiceValueCount = 0;
    // Only the pointer is dropped; the array belongs to the renderer and is not freed here.
    choiceValues = nullptr;
    floatValue = 0.0;
    intValue = 0;
    color = {1, 1, 1, 1};
    point = {0, 0, 0, 1};
    vector = {0, 0, 1, 1};
    boolValue = 0;
    choiceValue = 0;
    binaryData->SetData(0, nullptr);
}

// The minimum is checked first. With bounds 0..1, a value of -2 becomes 0 and 3 becomes 1, each
// answering 1. With both flags 0 the value stays and 0 is answered.
template <class T>
static int Clamp(T& value, int32_t hasMinimum, T minimum, int32_t hasMaximum, T maximum)
{
    if (hasMinimum && minimum > value) {
        value = minimum;
        return 1;
    }
    if (hasMaximum && value > maximum) {
        value = maximum;
        return 1;
    }
    return 0;
}

int kglRend_ShaderParam::ClampValue()
{
    if (type == SHADER_PARAM_FLOAT)
        return Clamp(floatValue, hasMinimum, floatMinimum, hasMaximum, floatMaximum);
    if (type == SHADER_PARAM_INT)
        return Clamp(intValue, hasMinimum, intMinimum, hasMaximum, intMaximum);
    return 0;
}

// shaderRef takes the sub-shader's id and name only for a type-7 parameter that has one; otherwise
// it keeps its old link. This record's type field is not changed.
int kglRend_ShaderParam::AssignValue(const kglShaderParam& p)
{
    if (p.type == SHADER_PARAM_SHADER && p.subShader) {
        shaderRef.id = p.subShader->id;
        shaderRef.name = p.subShader->name;
    }
    kglCopyShaderValue(p.type, *this, p);
    return 1;
}
