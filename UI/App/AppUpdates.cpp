// The application's share of the update check: the frame's command runs the check with the
// program's resource module and its message boxes.
#include "UI/App/App.h"
#include "UI/App/AppDownload.h"
#include "UI/App/AppUpdateCheck.h"
#include "UI/App/shell/kglUpdateList.h"

void App::CheckForUpdates(HWND owner, int quiet) { AppCheckForUpdates(*this, owner, resourceModule, quiet); }

int App::DownloadFile(const char* host, const char* path, const char16_t* localFile)
{
    return AppDownloadFile(host, path, localFile);
}

int32_t App::DaysSince2000(time_t time) { return kglDaysSince2000(time); }
