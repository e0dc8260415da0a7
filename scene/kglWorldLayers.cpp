// The world's layers with their events, and the document's length unit.
#include "scene/kglWorld.h"

int32_t kglWorld::AddLayer(kglLayer* layer)
{
    // The list owns its layers: holding one twice would delete it twice.
    if (!layer || layers.IndexOf(layer, 0) >= 0)
        return -1;
    int32_t index = int32_t(layers.GetCount());
    if (!layers.Append(layer))
        return -1;
    RaiseEvent(WORLD_EVENT_LAYER_ADDED, layer, nullptr, index);
    return index;
}

kglLayer* kglWorld::RemoveLayer(uint32_t i)
{
    if (i >= layers.GetCount())
        return nullptr;
    kglLayer* layer = layers[i];
    layers[i] = nullptr;  // the caller owns it now
    layers.Remove(i, 1);
    RaiseEvent(WORLD_EVENT_LAYER_REMOVED, layer, nullptr, int32_t(i));
    // The current layer must stay one the world holds.
    if (layer == currentLayer) {
        currentLayer = nullptr;
        if (layers.GetCount())
            SetCurrentLayerIndex(0);
    }
    return layer;
}

int32_t kglWorld::RemoveLayerByPointer(kglLayer* layer)
{
    int i = layers.IndexOf(layer, 0);
    if (i >= 0)
        RemoveLayer(uint32_t(i));
    return i;
}

// Emptying the document tells the layers' listeners of each layer, the last first.
void kglWorld::RemoveLayers()
{
    for (uint32_t i = layers.GetCount(); i-- > 0;)
        RaiseEvent(WORLD_EVENT_LAYER_REMOVED, layers[i], nullptr, int32_t(i));
    layers.Clear();
    currentLayer = nullptr;
}

int32_t kglWorld::SetCurrentLayer(kglLayer* layer)
{
    int i = layers.IndexOf(layer, 0);
    if (i < 0)
        return -1;
    // Listeners still see the previous current layer.
    RaiseEvent(WORLD_EVENT_CURRENT_LAYER, layer, nullptr, i);
    currentLayer = layer;
    return i;
}

kglLayer* kglWorld::SetCurrentLayerIndex(uint32_t i)
{
    if (i >= layers.GetCount())
        return nullptr;
    currentLayer = layers[i];
    RaiseEvent(WORLD_EVENT_CURRENT_LAYER, currentLayer, nullptr, int32_t(i));
    return currentLayer;
}

kglLayer* kglWorld::GetLayer(uint32_t i)
{
    return i < layers.GetCount() ? layers[i] : nullptr;
}

int32_t kglWorld::GetLayerCount()
{
    return int32_t(layers.GetCount());
}

// ---------------------------------------------------------------------------------------------
// Units

double kglWorld::UnitFactor(int32_t unitIndex) const
{
    if (unitIndex == UNIT_CURRENT)
        unitIndex = unit;
    return unitIndex == UNIT_CUSTOM ? customUnitFactor : kglUnitFactor(unitIndex);
}

double kglWorld::ToUnits(double x, int32_t unitIndex)
{
    return x * UnitFactor(unitIndex);
}

double kglWorld::FromUnits(double x)
{
    // The reciprocal is kept for the factor it was made from, not for the unit index, so a
    // changed custom factor counts at once.
    double factor = UnitFactor(UNIT_CURRENT);
    if (factor != fromUnitsFactor) {
        fromUnitsFactor = factor;
        fromUnitsReciprocal = 1.0 / factor;
    }
    return x * fromUnitsReciprocal;
}

kglVector4* kglWorld::VectorToUnits(kglVector4* out, const kglVector4* in)
{
    double f = ToUnits(1.0, UNIT_CURRENT);
    *out = {in->x * f, in->y * f, in->z * f, in->w};
    return out;
}

kglVector4* kglWorld::VectorFromUnits(kglVector4* out, const kglVector4* in)
{
    double f = FromUnits(1.0);
    *out = {in->x * f, in->y * f, in->z * f, in->w};
    return out;
}

const char16_t* kglWorld::UnitName(int32_t unitIndex)
{
    if (unitIndex == UNIT_CURRENT)
        unitIndex = unit;
    if (unitIndex == UNIT_CUSTOM)
        return customUnitName.GetBuffer() ? customUnitName.GetBuffer() : u"";
    return kglUnitName(unitIndex);
}
