// Two surface tools that describe themselves but refuse to start: hyperbolic surfaces and
// metaballs. Neither has a place in the tool registry; only their own clone makes another.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

// What the two share: one object parameter and the answers below; each names itself.
class kglPlaceholderTool : public kglModelingTool {
public:
    struct Identity {
        uint32_t toolId;
        const char16_t* name;
        const char* icon;  // the program has no bitmap of this name
    };

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) final;
    void Release() final { delete this; }

    kglMTParameter curve;

protected:
    explicit kglPlaceholderTool(const Identity& identity);
    virtual ~kglPlaceholderTool() = default;
    virtual kglPlaceholderTool* Clone() const = 0;

private:
    const Identity& identity;
};

class MT_SurfHyper final : public kglPlaceholderTool {
public:
    static constexpr uint32_t kToolId = 32;
    MT_SurfHyper();

private:
    kglPlaceholderTool* Clone() const override { return new MT_SurfHyper; }
};

class MT_SurfMetaball final : public kglPlaceholderTool {
public:
    static constexpr uint32_t kToolId = 33;
    MT_SurfMetaball();

private:
    kglPlaceholderTool* Clone() const override { return new MT_SurfMetaball; }
};
