// The update check under Wine against a server of the test on 127.0.0.1: the download saves the
// whole response and fails soundly, and the check offers the newest build in its dialog, opens
// the accepted address, tells of failures and notes the day.
#include "UI/testing/wine_gtest.h"

#include <ctime>
#include <string>
#include <vector>

#include "UI/App/AppDownload.h"
#include "UI/App/AppResources.h"
#include "UI/App/AppUpdateCheck.h"
#include "UI/App/shell/kglUpdateList.h"
#include "UI/App/shell/testing/AppFolders.h"
#include "UI/App/testing/LocalHttpServer.h"
#include "core/kglFile.h"
#include "core/kglSettings.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

namespace {

// A 200 response whose body starts after the blank line; Connection: close ends it with the
// stream.
const std::string kHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";

std::string UpdateLine(const std::string& version, int build)
{
    const std::string b = std::to_string(build);
    // Six fields split by semicolons, e.g. ("2014", 4200) gives version 2014, build 4200, text
    // "Build 4200", an address ending in 4200 and notes "Notes 4200".
    return "[ORDUPDATE];" + version + ";" + b + ";Build " + b + ";http://updates.invalid/" + b + ";Notes " + b + "\r\n";
}

std::string TextOf(const char16_t* text) { return kglString(text).ToUtf8(); }

// The boxes the check asks the application for.
class BoxApplication final : public kglApplication {
public:
    // Records each box and answers IDOK, so the check never waits on a real box.
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override
    {
        boxes.push_back({TextOf(text), TextOf(caption), type});
        return IDOK;
    }
    struct Box {
        std::string text, caption;
        uint32_t type;
    };
    std::vector<Box> boxes;
};

// What the dialog showed, read and answered by a thread of the test while it is open.
struct DialogAnswer {
    UINT button = IDOK;
    std::string caption, text, note;
};

// Skips windows of other processes, of any class but the dialog class #32770, or hidden; the first
// match is stored and FALSE stops the enumeration.
BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found)
{
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || lstrcmpW(name, L"#32770") || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::string ShownText(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return TextOf(reinterpret_cast<const char16_t*>(text));
}

DWORD WINAPI AnswerDialog(void* data)
{
    auto* answer = static_cast<DialogAnswer*>(data);
    // Polls every 10 ms, up to 1000 times; a found dialog has its caption, text and note read and
    // is sent the chosen button; 1 means no dialog came.
    for (int i = 0; i < 1000; ++i, Sleep(10)) {
        HWND dialog = nullptr;
        EnumWindows(FindOwnDialog, LPARAM(&dialog));
        if (!dialog)
            continue;
        answer->caption = ShownText(dialog);
        answer->text = ShownText(GetDlgItem(dialog, Dlg_Update::kItemText));
        answer->note = ShownText(GetDlgItem(dialog, Dlg_Update::kItemNote));
        // Posted, not sent, so this thread does not block on the dialog's modal loop.
        PostMessageW(dialog, WM_COMMAND, answer->button, 0);
        return 0;
    }
    return 1;
}

// Global because RecordOpen is a plain function pointer with no context.
std::vector<std::string> opened;

HINSTANCE WINAPI RecordOpen(HWND, const WCHAR* verb, const WCHAR* file, const WCHAR*, const WCHAR*, INT)
{
    // A non-null verb records "verb"; 33 is above 32, which ShellExecute callers read as success.
    opened.push_back(verb ? "verb" : TextOf(reinterpret_cast<const char16_t*>(file)));
    return HINSTANCE(33);
}

// The program installed with its English texts and the dialog's template, the address opener
// recorded, the settings naming the server.
class UpdateCheckTest : public testing::Test {
protected:
    // Installs the English module and loads it, writes an empty settings file, makes the temp
    // folder and routes address opening to RecordOpen.
    void SetUp() override
    {
        AppFolders::Copy(ORDALIS_DROVANE_DIR "en/Drovane.dll.so",
                         AppFolders::Folder(KGL_FOLDER_RESOURCES) + "en/Drovane.dll.so");
        resources = AppLoadResourceModule(languages);
        AppFolders::Put(AppFolders::Folder(KGL_FOLDER_SETTINGS), "");
        AppFolders::MakeFolder(kglGetEnvironment().tempFolder.ToUtf8());
        opened.clear();
        AppOpenAddress = RecordOpen;
    }
    // Puts the real opener back so later tests open nothing through RecordOpen.
    void TearDown() override { AppOpenAddress = ShellExecuteW; }

    static void Set(const char16_t* key, const std::string& value)
    {
        // Writes one key of the Maintenance section as UTF-16.
        kglWritePrivateProfileString(u"Maintenance", key, kglUtf8ToUtf16(value).c_str(), kglGetFolder(KGL_FOLDER_SETTINGS));
    }
    static int LastCheck()
    {
        // -1 when the check wrote no day.
        return kglGetPrivateProfileInt(u"Maintenance", u"UpdatesLastCheck", -1, kglGetFolder(KGL_FOLDER_SETTINGS));
    }
    // Runs the check against the server while a thread answers its dialog.
    DialogAnswer Check(const std::string& host, UINT button = IDOK)
    {
        Set(u"UpdatesHostURL", host);
        Set(u"UpdatesFileURL", "/updates/OrdUpdatesList.txt");
        DialogAnswer answer;
        answer.button = button;
        // The thread starts first because the check's modal dialog blocks this thread until
        // answered.
        HANDLE thread = CreateThread(nullptr, 0, AnswerDialog, &answer, 0, nullptr);
        AppCheckForUpdates(app, nullptr, resources, 0);
        // A thread still running when the check returns saw no dialog and is stopped.
        if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
            TerminateThread(thread, 2);  // no dialog came: the thread would wait on
        CloseHandle(thread);
        return answer;
    }
    // The list's path in the temp folder; the check must leave no file there.
    static std::string ListPath() { return kglNativePath(kglGetEnvironment().tempFolder + kglUpdateListName); }

    AppFolders folders;
    LanguageResources languages;
    HINSTANCE resources = nullptr;
    BoxApplication app;
};

}  // namespace

TEST(AppDownload, SavesTheWholeResponseOfOneRequest)
{
    AppFolders folders;
    // The saved file must hold the whole response, headers included, with 25000 bytes of body.
    const std::string body = kHeaders + std::string(25000, 'x') + "\r\nend";
    LocalHttpServer server(body);
    const std::string file = AppFolders::Folder(KGL_FOLDER_LOGS) + "list.txt";
    // An older file at the path must be replaced wholly.
    AppFolders::Put(file, "an older list");
    EXPECT_EQ(AppDownloadFile(server.Host().c_str(), "/a/list.txt?x=1", kglUtf8ToUtf16(file).c_str()), APP_DOWNLOAD_SAVED);
    EXPECT_EQ(AppFolders::Read(file), body);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Exactly one HTTP/1.1 request with the path, the Host line and Connection: close.
    EXPECT_EQ(server.Requests()[0],
              "GET /a/list.txt?x=1 HTTP/1.1\r\nHost: " + server.Host() + "\r\nConnection: close\r\n\r\n");
}

TEST(AppDownload, FailuresSayWhatFailedAndLeaveNoFile)
{
    AppFolders folders;
    const std::string file = AppFolders::Folder(KGL_FOLDER_LOGS) + "list.txt";
    const std::u16string local = kglUtf8ToUtf16(file);
    AppFolders::MakeFolder(AppFolders::Folder(KGL_FOLDER_LOGS));
    LocalHttpServer server(kHeaders + "[ORDUPDATE];2014;4000;t;a;n\r\n");
    // A closed port, an empty host, a 256-character host and port 0 are network failures; a local
    // path in a folder that does not exist is a file failure; none leaves a file.
    struct Case {
        std::string host;
        std::u16string local;
        int expected;
    } cases[] = {
        {LocalHttpServer::ClosedHost(), local, APP_DOWNLOAD_NETWORK},
        {"", local, APP_DOWNLOAD_NETWORK},
        {std::string(256, 'h'), local, APP_DOWNLOAD_NETWORK},
        {"127.0.0.1:0", local, APP_DOWNLOAD_NETWORK},
        {server.Host(), kglUtf8ToUtf16(AppFolders::Folder(KGL_FOLDER_LOGS) + "missing/list.txt"), APP_DOWNLOAD_FILE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDownloadFile(c.host.c_str(), "/list.txt", c.local.c_str()), c.expected) << c.host;
        EXPECT_FALSE(AppFolders::Exists(file)) << c.host;
    }
}

TEST(AppDownload, AServerThatNeverAnswersOrNeverStopsFailsAndTheConnectionCloses)
{
    AppFolders folders;
    const std::string file = AppFolders::Folder(KGL_FOLDER_LOGS) + "list.txt";
    const std::u16string local = kglUtf8ToUtf16(file);
    AppFolders::MakeFolder(AppFolders::Folder(KGL_FOLDER_LOGS));
    LocalHttpServer silent("", true);
    // The silent server never answers; the call with 200 as its last argument must fail with a
    // network result after one request.
    EXPECT_EQ(AppDownloadFile(silent.Host().c_str(), "/list.txt", local.c_str(), 200), APP_DOWNLOAD_NETWORK);
    EXPECT_EQ(silent.Requests().size(), 1u);
    EXPECT_FALSE(AppFolders::Exists(file));
    // A file that cannot be created ends the download after the request, as the server sees.
    const std::u16string missing = kglUtf8ToUtf16(AppFolders::Folder(KGL_FOLDER_LOGS) + "missing/list.txt");
    EXPECT_EQ(AppDownloadFile(silent.Host().c_str(), "/list.txt", missing.c_str(), 200), APP_DOWNLOAD_FILE);
    // The connection was closed both times.
    for (int i = 0; i < 500 && silent.HangUps() < 2; ++i)
        Sleep(10);
    EXPECT_EQ(silent.HangUps(), 2);

    // Headers plus kglUpdateListMaxBytes of body exceed the limit, so the download fails and
    // leaves no file.
    LocalHttpServer endless(kHeaders + std::string(kglUpdateListMaxBytes, 'x'));
    EXPECT_EQ(AppDownloadFile(endless.Host().c_str(), "/list.txt", local.c_str()), APP_DOWNLOAD_NETWORK);
    EXPECT_FALSE(AppFolders::Exists(file));
}

TEST_F(UpdateCheckTest, TheNewestBuildOfThisVersionIsOfferedAndOpened)
{
    ASSERT_NE(resources, nullptr);
    // Of the 2014 lines with six fields, 4200 is newest; 2015 is another version, and the
    // five-field 4900 line is passed over.
    LocalHttpServer server(kHeaders + UpdateLine("2014", 3900) + UpdateLine("2014", 4200) + UpdateLine("2015", 5000) +
                           UpdateLine("2014", 4100) + "[ORDUPDATE];2014;4900;five;fields\r\n");
    // Taken before the check, so the noted day falls between this and the day after the check.
    const int today = kglDaysSince2000(time(nullptr));
    const DialogAnswer answer = Check(server.Host());
    EXPECT_EQ(answer.caption, "Ordalis 2014 build 3969");
    EXPECT_EQ(answer.text, "Build 4200");
    EXPECT_EQ(answer.note, "Notes 4200");
    // Accepting with IDOK opens the offered line's address.
    EXPECT_EQ(opened, std::vector<std::string>{"http://updates.invalid/4200"});
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_GE(LastCheck(), today);
    EXPECT_LE(LastCheck(), kglDaysSince2000(time(nullptr)));
    EXPECT_FALSE(AppFolders::Exists(ListPath()));
    // The one request asks for the list path of the settings.
    EXPECT_EQ(server.Requests().at(0).rfind("GET /updates/OrdUpdatesList.txt HTTP/1.1\r\n", 0), 0u);
}

TEST_F(UpdateCheckTest, TheVersionIdOfTheSettingsIsMatchedInsteadAndOnlyAcceptingOpens)
{
    ASSERT_NE(resources, nullptr);
    // Setting Beta matches both beta and BETA but not 2014, so 4100 of BETA is newest.
    LocalHttpServer server(kHeaders + UpdateLine("2014", 4200) + UpdateLine("beta", 4000) + UpdateLine("BETA", 4100));
    Set(u"UpdatesVersionID", "Beta");
    // Cancelling opens nothing, yet the day is still noted.
    const DialogAnswer answer = Check(server.Host(), IDCANCEL);
    EXPECT_EQ(answer.text, "Build 4100");
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(LastCheck(), -1);
    // Nor does a dialog whose template does not load accept the offer.
    resources = nullptr;
    Check(server.Host());
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckTest, NothingNewerAndAFailedDownloadAreTold)
{
    ASSERT_NE(resources, nullptr);
    // 3969 is the running build, and the only newer build is of 2015, so an information box says
    // nothing is newer.
    LocalHttpServer server(kHeaders + UpdateLine("2014", 3969) + UpdateLine("2015", 5000));
    Check(server.Host());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, TextOf(kglLoadString(1677)));
    EXPECT_EQ(app.boxes[0].caption, TextOf(kglLoadString(1674)));
    EXPECT_EQ(app.boxes[0].type, uint32_t(MB_ICONINFORMATION));
    EXPECT_NE(LastCheck(), -1);

    // The day is removed to show that a failed download does not write it.
    kglWritePrivateProfileString(u"Maintenance", u"UpdatesLastCheck", nullptr, kglGetFolder(KGL_FOLDER_SETTINGS));
    Check(LocalHttpServer::ClosedHost());
    ASSERT_EQ(app.boxes.size(), 2u);
    // A closed host gives the error box of text 1675, and nothing is opened.
    EXPECT_EQ(app.boxes[1].text, TextOf(kglLoadString(1675)));
    EXPECT_EQ(app.boxes[1].type, uint32_t(MB_ICONERROR));
    EXPECT_EQ(LastCheck(), -1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckTest, AServerWithoutAListPathIsNotAsked)
{
    LocalHttpServer server(kHeaders + UpdateLine("2014", 4200));
    // Only the host is set; with no list path the check sends no request, shows no box and notes
    // no day.
    Set(u"UpdatesHostURL", server.Host());
    AppCheckForUpdates(app, nullptr, resources, 0);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_EQ(LastCheck(), -1);
}
