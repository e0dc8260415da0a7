// The plain records that the host and the renderer plug-ins exchange about shader parameters:
// a renderer's declaration of one parameter with its current value, and a linked sub-shader.
#pragma once

#include "core/kglStringList.h"
#include "core/kglString.h"
#include "core/kglVector.h"

#include <cstdint>

class kglBinaryData;
class kglShaderParam;

// A linked sub-shader: its id (-1 none) and name.
struct kglShaderRef
{
    int32_t id = -1;
    kglString name;
};

class kglRend_ShaderParam
{
public:
    kglString name;
    int32_t type;  // kglShaderParamType, -1 until a renderer fills the record
    kglString tooltip;
    int32_t hasMinimum, hasMaximum;
    double floatMinimum, floatMaximum, floatSliderStep, floatSpinStep;
    int32_t intMinimum, intMaximum, intSliderStep, intSpinStep;
    int32_t linkCategory;
    int32_t choiceValueCount;
    int32_t* choiceValues;  // the renderer's, one per choice
    kglStringList choices;
    intptr_t externalContext = 0;  // handed back to the renderer untouched
    double floatValue;
    int32_t intValue;
    kglVector4 color, point, vector;
    kglString stringValue;
    int32_t boolValue;
    kglShaderRef shaderRef;
    int32_t choiceValue;  // the chosen item's value (Enum) or the bit mask (Bitfield)
    kglString path;
    kglString text;
    kglBinaryData* binaryData;  // owned, never null

    kglRend_ShaderParam();
    kglRend_ShaderParam(const kglRend_ShaderParam&) = delete;
    kglRend_ShaderParam& operator=(const kglRend_ShaderParam&) = delete;
    virtual ~kglRend_ShaderParam();

    // The numeric defaults and an empty binary block; strings, choices and the link are kept.
    virtual void Reset();
    // Float and Int values into their bounds where a bound applies; 1 when the value changed.
    virtual int ClampValue();
    static void Delete(kglRend_ShaderParam* r) { delete r; }

    // The stored parameter's value, chosen by the stored parameter's type. 1.
    int AssignValue(const kglShaderParam& p);
};
