// A world with test leaf kinds and test tools for the model-file and undo tests: a model with
// two layers, a group, three leaves and three history tools with private data, saving and loading
// through the native filter, and a reader of the top-level chunks of a file.
#pragma once

#include "core/kglStream.h"
#include "core/tests/DebugLogCapture.h"
#include "scene/FF_Native.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/ChunkBytes.h"
#include "scene/tests/StreamFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Where a top-level child of "QMWD" lies in a file.
struct ChunkSpan {
    std::string id;
    size_t offset;  // of the header
    uint32_t size;  // of the payload
};

inline uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

inline Bytes Slice(const Bytes& b, size_t at, size_t n) {
    return at + n <= b.size() ? Bytes(b.begin() + at, b.begin() + at + n) : Bytes();
}

inline std::vector<ChunkSpan> TopChunks(const Bytes& file) {
    std::vector<ChunkSpan> chunks;
    size_t end = 32 + Le32(file, 28);
    for (size_t at = 32; at + 8 <= end && at + 8 <= file.size(); at += 8 + Le32(file, at + 4))
        chunks.push_back(
            {std::string(file.begin() + at, file.begin() + at + 4), at, Le32(file, at + 4)});
    return chunks;
}

// The objects of the model BuildModel makes.
struct Model {
    kglGroup* part;
    kglLeaf* box;    // test kind, on layer "Walls"
    kglLeaf* light;  // light stand-in with a renderer record
    kglLeaf* curve;  // curve stand-in at the root
    kglTestTool* tools[3];
};

class NativeFileTest : public ::testing::Test {
protected:
    NativeFileTest()
        : registry([this](kglTestTool& prototype) {
              prototype.journal = &journal;
              prototype.onMessage = [this](kglTestTool& tool, uint32_t message) {
                  PrivateData(tool, message);
              };
          }) {
        kglInitTestLeafKinds();
        for (kglWorld* w : {&world, &empty}) {
            w->Reset();
            w->modelingServer = &server;
        }
    }
    ~NativeFileTest() override {
        world.Reset();
        empty.Reset();
    }

    // Each tool saves 100 + its tool id as its private data and reads it back.
    void PrivateData(kglTestTool& tool, uint32_t message) {
        auto* stream = reinterpret_cast<kglStream*>(tool.log.back().a);
        if (message == MT_MSG_SAVE_DATA) kglStreamWriteInt32(stream, 100 + tool.toolId);
        if (message == MT_MSG_LOAD_DATA) kglStreamReadInt32(stream, &privateData[&tool]);
    }

    // New leaves are marked changed for the next draw, as loaded ones are.
    static kglLeaf* AddLeaf(kglGroup* group, int kind) {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        leaf->leafFlags |= LEAF_FLAG_CHANGED;
        group->AddChild(leaf);
        return leaf;
    }

    Model BuildModel(kglWorld& w) {
        Model m;
        auto* walls = new kglLayer;
        walls->name = u"Walls";
        auto* roof = new kglLayer;
        roof->name = u"Roof";
        roof->color = {1, 0, 0, 1};
        roof->hidden = 1;
        w.AddLayer(walls);
        w.AddLayer(roof);
        w.SetCurrentLayer(roof);
        w.unit = 3;
        w.customUnitFactor = 0.001;
        w.nameCounters.kindCounters[0] = 4;
        w.lastFrame = 250;
        w.frameRate = 30;
        kglLeaf_RendererData record;
        record.rendererId = 3;
        record.shaders.GetOrAdd(3)->name = u"Plastic";
        w.rndp.Append(record);

        m.part = new kglGroup;
        m.part->name = u"Part";
        m.part->matrix.m[12] = 5;
        w.GetRootGroup()->AddChild(m.part);
        m.box = AddLeaf(m.part, kglTestKind);
        m.box->layer = walls;
        static_cast<kglTestKernel*>(m.box->kernel)->payload = 7;
        m.light = AddLeaf(m.part, 2);
        m.light->layer = roof;
        kglLeaf_RendererData lightRecord;
        lightRecord.rendererId = 5;
        lightRecord.shaders.GetOrAdd(5)->name = u"Lamp";
        m.light->rendererData.Append(lightRecord);
        m.curve = AddLeaf(w.GetRootGroup(), 0);
        m.curve->name = u"Curve";
        m.curve->layer = walls;

        const int ids[] = {10, 11, 12};
        kglLeaf* results[] = {m.box, m.light, m.curve};
        for (int i = 0; i < 3; i++) {
            auto* tool = static_cast<kglTestTool*>(kglToolRegistryNewById(ids[i]));
            tool->intValue = 40 + i;
            tool->text = u"text";
            tool->params[MTP_OBJECT].value = m.curve;
            EXPECT_EQ(tool->Send(MT_MSG_ATTACH, w.modelingServer, results[i]), 1);
            w.history.Append(tool);
            m.tools[i] = tool;
        }
        return m;
    }

    // With ORDALIS_FUZZ_CORPUS set, every file the tests write or read lands there as well: the
    // corpus of the reader's fuzz target.
    static void KeepForFuzzing(const Bytes& bytes) {
        const char* folder = std::getenv("ORDALIS_FUZZ_CORPUS");
        if (!folder || bytes.size() > 65536) return;
        uint64_t hash = 14695981039346656037ull;
        for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
        char name[32];
        snprintf(name, sizeof name, "/%016llx.ord", (unsigned long long)hash);
        std::ofstream(folder + std::string(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    Bytes Save(kglWorld& w, uint32_t saveFlags = 0) {
        StreamFile file;
        kglStream* stream = file.OpenWrite();
        w.saveFlags = saveFlags;
        EXPECT_EQ(FF_Native().Do(FF_OP_EXPORT, uintptr_t(&w), uintptr_t(stream)), 1u);
        w.saveFlags = 0;
        Bytes bytes = file.Contents();
        KeepForFuzzing(bytes);
        return bytes;
    }

    int Load(kglWorld& w, const Bytes& bytes, uint32_t loadFlags = 0) {
        KeepForFuzzing(bytes);
        StreamFile file;
        kglStream* stream = file.OpenRead(bytes);
        w.loadFlags = loadFlags;
        int read =
            int(FF_Native().Do(FF_OP_IMPORT, uintptr_t(w.GetRootGroup()), uintptr_t(stream)));
        w.loadFlags = 0;
        return read;
    }

    std::vector<kglTestTool::Message> journal;
    std::map<kglTestTool*, int32_t> privateData;
    kglTestToolRegistry registry;
    kglWorld world;
    kglWorld empty;
    MyFakeModelingServer server;
};

// Hand-made files for readers of older versions.
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Int32s(std::initializer_list<int32_t> values) {
    Bytes b;
    for (int32_t v : values) Put32(b, uint32_t(v));
    return b;
}

inline Bytes ModelFile(const Bytes& children) {
    Bytes magic(kglNativeMagic, kglNativeMagic + kglNativeMagicSize);
    return magic + Chunk("QMWD", children);
}

// A group "info" as builds before 190 wrote it: id, name, matrix, two retired words.
inline Bytes OldGroupInfo(int32_t id, const std::string& name) {
    Bytes b = Int32s({id, int32_t(name.size())}) + Bytes(name.begin(), name.end()) + Bytes{0};
    for (int i = 0; i < 16; i++) {
        double v = i % 5 == 0 ? 1.0 : 0.0;
        uint8_t raw[8];
        memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    }
    return Chunk("info", b + Int32s({0, 0}));
}
