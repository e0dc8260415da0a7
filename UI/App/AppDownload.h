// One file fetched over plain HTTP with Windows Sockets 1.1: the update check's list.
#pragma once

#include "UI/WindowLib/wlWin32.h"

enum AppDownloadResult : int { APP_DOWNLOAD_SAVED = 0, APP_DOWNLOAD_NETWORK = 1, APP_DOWNLOAD_FILE = 2 };

// How long the download waits for the server to connect, take the request or send a block.
inline constexpr DWORD kAppDownloadTimeoutMs = 30000;

// Asks host ("name", "name:port" or a dotted address; port 80 by default) for path and saves the
// whole response, headers included, as localFile (a native path, replaced). APP_DOWNLOAD_NETWORK
// when the host is unknown, unreachable, silent past the timeout or sends more than a list can
// hold; APP_DOWNLOAD_FILE when the file cannot be created or written. A failed download leaves
// no file behind.
int AppDownloadFile(const char* host, const char* path, const char16_t* localFile,
                    DWORD timeoutMs = kAppDownloadTimeoutMs);
