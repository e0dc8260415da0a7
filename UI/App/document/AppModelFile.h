// The document's three file operations: load a model file into the emptied world, merge one into
// it, and save the world, each through a file filter. A save always writes a temporary file and
// only then puts it in the target's place, so a failed save leaves the target as it was.
#pragma once

#include <cstdint>

#include "UI/App/document/AppChunks.h"
#include "core/kglFastMesh.h"
#include "core/kglString.h"

class kglApplication;
class kglFileFilter;
class kglNode;

// The texts that the operations give the document.
struct AppModelFileTexts {
    const char16_t* firstLayerName = u"Layer 1";
};

class AppModelFile {
public:
    AppModelFile(kglApplication& app, AppRenderOptions& render) : app(app), render(render) {}

    // Paths are the native ones. position is 1-based in filterPositions, 0 chooses by the
    // extension. 1 when the file was read.
    int Load(const char16_t* path, int position, uint32_t flags);
    // The filter's import result, 0 when nothing was read.
    intptr_t Merge(const char16_t* path, int position);
    // Non-zero when the target holds the saved world.
    int Save(const char16_t* path, int position);

    // The registry index of the filter at each dialog position of the last filter list.
    kglFastMesh<int32_t> filterPositions;
    int32_t filterIndex = 0;  // the document's filter, the one last used
    // After a failure: the filter's text, null for none, (const char16_t*)-1 when the failing
    // component has reported already.
    const char16_t* lastError = nullptr;
    // Where saves write first (ending with '/'); the environment's temporary folder when empty.
    kglString tempFolder;
    // A temporary that a failed last step of a save kept with the saved data; empty otherwise.
    kglString keptTemporary;
    AppModelFileTexts texts;

    // A world without layers gets its first one; one without a current layer takes its first.
    void EnsureCurrentLayer();

private:
    // The filter for the path, with filterIndex updated; null when none fits.
    kglFileFilter* ChooseFilter(const char16_t* path, int position);
    void KeepErrorText(kglFileFilter* filter);

    kglApplication& app;
    AppRenderOptions& render;
    kglString errorText;  // lastError's own texts
};

// The model settings a new document starts with, from the settings file: the tolerances of
// section "Tolerances" (a value that is not a number leaves the tolerance as it was) and the
// dimension style.
void AppReadModelSettings(const char16_t* settingsFile);

// The extension behind the path's last '.', empty when there is none.
kglString AppPathExtension(const char16_t* path);

// The input marks a load settles on the leaves below the node: a leaf no tool uses is no tool's
// hidden input; one that tools use and hide shows until they hide it again.
void AppSettleInputMarks(kglNode* node);
