// The dialogs the application knows only by their template in the resource module; their
// behaviour comes with the dialogs and the materials and libraries that run them.
#pragma once

#include "UI/WindowLib/wlDialog.h"

// A dialog whose own part is its template id.
template <int templateId>
class AppTemplateDialog : public wlDialog {
public:
    int GetTemplate() override { return templateId; }
};

class DlgTessellation : public AppTemplateDialog<676> {};
class DlgSaveAsModel : public AppTemplateDialog<701> {};
class Dlg_TagLib_Settings : public AppTemplateDialog<286> {};
class Dlg_TagLib_RenameMaterial : public AppTemplateDialog<288> {};
class Dlg_TagLib_EditTags : public AppTemplateDialog<289> {};
class Dlg_TagLib_ChooseLibrary : public AppTemplateDialog<290> {};
class DlgTolSettings_AskIfSmallDetails : public AppTemplateDialog<292> {};
class Dlg_TagLib_ChooseCategory : public AppTemplateDialog<296> {};
class Dlg_TagLib_NewElement : public AppTemplateDialog<297> {};
class Dlg_ImageFolder : public AppTemplateDialog<301> {};
