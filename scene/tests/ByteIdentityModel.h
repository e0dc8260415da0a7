// A model that exercises every part of the tree writer with fixed GUIDs, so that the bytes a
// save writes are the same in every run: nested groups, leaves of the test kinds on two layers,
// names beyond ASCII, properties, renderer records, animated nodes with keys and camera tracks.
// scene/tests/data/byte-identity.ord holds what the model file writer wrote for 120 leaves,
// byte-identity-resaved.ord what it wrote after reading that file back.
#pragma once

#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"

#include <cstdint>
#include <string>

inline void BuildByteIdentityModel(kglWorld& world, int leaves) {
    auto* walls = new kglLayer;
    walls->name = u"Wände";
    auto* roof = new kglLayer;
    roof->name = u"Roof";
    roof->color = {1, 0, 0, 1};
    world.AddLayer(walls);
    world.AddLayer(roof);
    world.SetCurrentLayer(roof);
    world.unit = 3;
    world.lastFrame = 250;

    kglGroup* group = world.GetRootGroup();
    for (int i = 0; i < leaves; i++) {
        // A new group every 40 leaves, nested under the previous one every other time.
        if (i % 40 == 0) {
            auto* next = new kglGroup;
            next->name.SetUtf8(("Baugruppe " + std::to_string(i / 40) + " – Ü").c_str());
            next->matrix.m[13] = i;
            (i % 80 == 0 ? world.GetRootGroup() : group)->AddChild(next);
            group = next;
        }
        const int kinds[] = {kglTestKind, 0, 2, 10};
        kglLeaf* leaf = kglNewLeafByKind(kinds[i % 4]);
        leaf->guid = kglGuid{uint32_t(0x10000 + i), uint16_t(i), 0x4000, {8, 1, 2, 3, 4, 5, 6, uint8_t(i)}};
        leaf->name.SetUtf8(("Teil " + std::to_string(i)).c_str());
        leaf->layer = i % 3 ? walls : roof;
        leaf->matrix.m[12] = i * 0.25;
        if (kinds[i % 4] == kglTestKind)
            static_cast<kglTestKernel*>(leaf->kernel)->payload = i;
        if (i % 7 == 0) {
            int32_t value = i;
            leaf->properties.Set(u"Index", &value, KGL_PROPERTY_INT, u"", nullptr, 0, 0);
            kglString text;
            text.SetUtf8(("Notiz Nr. " + std::to_string(i)).c_str());
            leaf->properties.Set(u"Note", &text, KGL_PROPERTY_STRING, nullptr, nullptr, 0, 0);
        }
        if (i % 11 == 0) {
            kglLeaf_RendererData record;
            record.rendererId = 3;
            record.shaders.GetOrAdd(3)->name = u"Plastic";
            leaf->rendererData.Append(record);
        }
        // One key on one track, several keys with modes, and a camera track.
        if (i % 13 == 0)
            leaf->anim.FindTrack(u"Translation\\Y", 0)->AddKey(10, i, ANIM_KEY_TCB, 0.5, 0, 0, 0);
        if (i % 17 == 0) {
            kglAnimKeyFrame* track = leaf->anim.FindTrack(u"Rotation\\Z", 0);
            track->AddKey(1, 0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
            track->AddKey(50, 90, ANIM_KEY_BEZIER, 1, 2, 3, 4);
            track->afterMode = ANIM_RANGE_REPEAT;
            leaf->anim.SetEaseMode(ANIM_EASE_IN_OUT);
            leaf->anim.FindTrack(u"CamFrom\\X", 1)->AddKey(5, 2.5, ANIM_KEY_HERMITE, 1, 1, 0, 0);
        }
        group->AddChild(leaf);
    }
}
