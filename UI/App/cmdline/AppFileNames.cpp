// File names following the chosen file type.
#include "UI/App/cmdline/AppFileNames.h"

kglString AppNameForFilter(const kglString& name, const kglString& extension, const std::vector<kglString>& known,
                           bool keepUnknown)
{
    // The extension starts behind a dot met before any backslash, scanning backwards.
    int dot = -1;
    // Scanning stops at the first backslash from the end, so a dot in a folder, as in
    // C:\v1.2\part, is not taken for the extension's dot.
    for (int i = int(name.GetLength()) - 1; i >= 0 && name.GetAt(i) != u'\\'; --i)
        if (name.GetAt(i) == u'.') {
            dot = i;
            break;
        }
    kglString base = dot < 0 ? name : name.Mid(0, dot);
    if (dot >= 0 && keepUnknown) {
        const kglString old = name.Mid(dot + 1, int(name.GetLength()) - dot - 1);
        // An empty extension, as in "part.", counts as listed, so the bare dot is replaced and the
        // result is "part.x_t".
        bool listed = old.IsEmpty();
        for (const kglString& entry : known)
            listed = listed || entry.CompareNoCase(old) == 0;
        if (!listed)
            base = name;
    }
    return base + u"." + extension;
}

kglString AppDocumentShortName(const kglString& path)
{
    constexpr size_t kLongest = 79;
    int cut = path.ReverseFindChar(u'\\');
    if (cut < 0)
        cut = path.ReverseFindChar(u':');
    kglString name;
    // When neither separator is found cut is -1, so the whole path is taken before the
    // 79-character cut.
    name.Set(path.View().substr(size_t(cut + 1)).substr(0, kLongest));
    return name;
}
