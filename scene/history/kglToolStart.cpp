// The choice of the tool a tool command starts.
#include "scene/history/kglToolStart.h"

#include <algorithm>
#include <string>

#include "core/kglString.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kTextAnimationRefusal = 1593;
constexpr uint32_t kTextCaption = 1322;
constexpr uint32_t kCommandPickMode0 = 50003;
constexpr size_t kMostBoxText = 1023;

void RefuseInAnimation(kglApplication& app)
{
    // The text comes from the program's own resources: its one conversion takes the key name.
    std::u16string text = kglFormatWide(kglLoadString(kTextAnimationRefusal), u"Ctrl+Shift+A");
    // Caps the formatted message at 1023 characters before it is shown; a shorter one is left
    // whole.
    text.resize(std::min(text.size(), kMostBoxText));
    app.MessageBox(text.c_str(), kglLoadString(kTextCaption), 0);
}

}  // namespace

kglToolStart kglToolForCommand(kglApplication& app, int index)
{
    if (index < 0 || index >= kglToolRegistryCount())
        return {};
    // The start mode comes from the registry's prototype, so a refused start never creates an
    // instance.
    const intptr_t mode = kglToolRegistrySend(index, MT_MSG_START_MODE);
    // While the mode is on, only an answer equal to MT_START_IN_ANIMATION passes; without a world
    // nothing is refused.
    if (app.world && app.world->GetAnimationMode() && mode != MT_START_IN_ANIMATION) {
        RefuseInAnimation(app);
        return {};
    }
    if (mode == MT_START_NEW) {
        if (app.pickMode != 0)
            app.OnCommand(kCommandPickMode0);
        // A failed clone gives a null tool with created false, after the pick mode was already
        // reset.
        kglModelingTool* tool = kglToolRegistryCreate(index);
        return {tool, tool != nullptr};
    }
    // Any other mode, 0 included, looks up the world's standing tool by tool id; created stays
    // false since nothing new was made.
    kglModelingTool* standing = app.world ? app.world->FindToolById(kglToolRegistryToolId(index)) : nullptr;
    if (standing && standing->Send(MT_MSG_CLEARS_SELECTION))
        app.SetCurrentNode(nullptr, 0);
    return {standing, false};
}
