// The text tool's font dialog: the native record is byte for byte a LOGFONTW.
#include "UI/App/AppFontDialog.h"

#include "UI/WindowLib/wlWin32.h"

#include <commdlg.h>

#include <cstring>

#include "scene/kglApplication.h"

static_assert(sizeof(LOGFONTW) == sizeof(kglLogFont), "the font record is the Win32 LOGFONTW");

int AppChooseFont(kglLogFont& font)
{
    LOGFONTW record;
    std::memcpy(&record, &font, sizeof record);
    CHOOSEFONTW dialog{};
    dialog.lStructSize = sizeof dialog;
    kglApplication* app = kglGetApplication();
    dialog.hwndOwner = app ? reinterpret_cast<HWND>(app->GetMainWindow()) : nullptr;
    dialog.lpLogFont = &record;
    // Outline fonts only: the tool reads glyph contours.
    dialog.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_TTONLY;
    if (!ChooseFontW(&dialog))
        return 0;
    std::memcpy(&font, &record, sizeof font);
    return 1;
}
