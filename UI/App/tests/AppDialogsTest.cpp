// The application's template-only dialogs name their templates.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppDialogs.h"

namespace {

// GetTemplate is called through a wlDialog reference, so each type must derive from wlDialog and
// be default-constructible.
template <class Dialog>
int TemplateOf()
{
    Dialog dialog;
    return static_cast<wlDialog&>(dialog).GetTemplate();
}

TEST(AppDialogs, EachDialogNamesItsTemplate)
{
    // Each pair holds the template a dialog reports and the template id it must name.
    const std::pair<int, int> cases[] = {
        {TemplateOf<DlgTessellation>(), 676},
        {TemplateOf<DlgSaveAsModel>(), 701},
        {TemplateOf<Dlg_TagLib_Settings>(), 286},
        {TemplateOf<Dlg_TagLib_RenameMaterial>(), 288},
        {TemplateOf<Dlg_TagLib_EditTags>(), 289},
        {TemplateOf<Dlg_TagLib_ChooseLibrary>(), 290},
        {TemplateOf<DlgTolSettings_AskIfSmallDetails>(), 292},
        {TemplateOf<Dlg_TagLib_ChooseCategory>(), 296},
        {TemplateOf<Dlg_TagLib_NewElement>(), 297},
        {TemplateOf<Dlg_ImageFolder>(), 301},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

}  // namespace
