// Texts of a 3D view.
#include "UI/Views/calc/ViewTitle.h"

std::u16string ViewTitleText(const char16_t* cameraName, const char16_t* environmentPath, int displayMode,
                             bool hasTexture)
{
    std::u16string title = cameraName ? cameraName : u"";
    const std::u16string path = environmentPath ? environmentPath : u"";
    // Only the part after the last backslash is used, so a path without a backslash adds nothing.
    const size_t slash = path.rfind(u'\\');
    if (displayMode == 3 && !path.empty() && slash != std::u16string::npos) {
        // The name is cut to kViewTitleNameChars - 1 characters before its last dot is looked for.
        // "sky.hdr" gives "sky" and "a.b.c" gives "a.b".
        std::u16string name = path.substr(slash + 1, kViewTitleNameChars - 1);
        const size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos)
            name.resize(dot);
        title += hasTexture ? u" - " + name : u" - *" + name + u"*";
    }
    // The cap applies to the whole title, camera name included.
    if (title.size() > kViewTitleChars - 1)
        title.resize(kViewTitleChars - 1);
    return title;
}

const char16_t* ViewDisplayModeName(int mode)
{
    static const char16_t* const names[] = {u"Wireframe", u"Shaded", u"Zebra", u"Environment", u"Textured"};
    return mode >= 0 && mode < 5 ? names[mode] : nullptr;
}

// Rounds up to a multiple of 16: 17 gives 32, and 32 stays 32.
int ViewFrameRateBitmapWidth(int textWidth) { return (textWidth + 15) / 16 * 16; }
