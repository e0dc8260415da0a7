// The render job file and the names a render-server run reports.
#include "UI/App/cmdline/AppRenderJob.h"

#include <cstdio>

#include "core/kglSettings.h"

namespace {

constexpr uint32_t kMaxName = 1024;

kglString ReadText(const char16_t* key, const char16_t* path)
{
    char16_t buffer[kMaxName + 1] = {};
    // One element more than kMaxName leaves room for the terminator; a longer value comes back cut
    // to 1024 characters, as the job test shows.
    kglGetPrivateProfileString(u"RENDER", key, u"", buffer, kMaxName + 1, path);
    return kglString(buffer);
}

}  // namespace

int AppReadRenderJob(const char16_t* path, AppRenderJob& job)
{
    // The file is opened only to check that it can be read; the values below are all read by path.
    FILE* file = fopen(kglString(path).ToUtf8().c_str(), "rb");
    if (!file)
        return 0;
    fclose(file);
    job.input = ReadText(u"Input", path);
    job.output = ReadText(u"Output", path);
    job.camera = kglGetPrivateProfileInt(u"RENDER", u"Camera", 0, path);
    job.anim = kglGetPrivateProfileInt(u"RENDER", u"Anim", 0, path);
    job.frameStart = kglGetPrivateProfileInt(u"RENDER", u"FrameStart", 0, path);
    job.frameEnd = kglGetPrivateProfileInt(u"RENDER", u"FrameEnd", 0, path);
    job.frameRate = kglGetPrivateProfileInt(u"RENDER", u"FrameRate", 0, path);
    return 1;
}

bool AppIsModelFileName(const kglString& name)
{
    const int dot = name.ReverseFindChar(u'.');
    if (dot < 0)
        return false;
    // The extension keeps its dot, so "c.d.qm" gives ".qm" and "ord", which has no dot, is no
    // model.
    const kglString extension = name.Mid(dot, int(name.GetLength()) - dot);
    for (const char16_t* model : {u".ord", u".qm", u".qmm"})
        if (extension.CompareNoCase(kglString(model)) == 0)
            return true;
    return false;
}

kglString AppShortJobName(const kglString& name)
{
    if (name.GetLength() <= 32)
        return name;
    // Three dots and 29 characters make 32, so a shortened name is never longer than the limit it
    // is cut at.
    return kglString(u"...") + name.Mid(int(name.GetLength()) - 29, 29);
}

kglString AppRenderJobOutput(const AppRenderJob& job, const std::function<bool(const kglString& base)>& exists)
{
    if (job.anim)
        return job.output;
    int dot = job.output.ReverseFindChar(u'.');
    if (dot < 0)
        dot = int(job.output.GetLength());
    const kglString base = job.output.Mid(0, dot);
    const kglString extension = job.output.Mid(dot, int(job.output.GetLength()) - dot);
    kglString tried = base;
    // When every name up to base_999 is taken, the loop ends with counter at 1000 and tried still
    // base_999.
    for (int counter = 1; counter <= 999 && exists(tried); ++counter) {
        char digits[8];
        snprintf(digits, sizeof(digits), "_%03d", counter);
        tried = base + kglString(kglUtf8ToUtf16(digits).c_str());
    }
    return tried + extension;
}
