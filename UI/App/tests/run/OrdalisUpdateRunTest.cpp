// The update check in the real program against a server of the test on 127.0.0.1: the command
// offers the newest build of the list in the update dialog, reads lines cut at 1023 characters,
// matches the version id of the settings, and tells of a server that is down without noting
// the day.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <string>

#include "UI/App/testing/LocalHttpServer.h"
#include "UI/App/tests/run/OrdalisProcess.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"

namespace {

constexpr UINT kMenuItemState = WM_APP + 3, kCheckForUpdates = 40302;
constexpr int kOfferText = 1001;
const std::string kHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";

std::string Offer(const std::string& version, int build)
{
    const std::string b = std::to_string(build);
    return "[ORDUPDATE];" + version + ";" + b + ";Build " + b + ";http://updates.invalid/" + b + ";Notes\r\n";
}

// The update settings of one test, removed afterwards. They are written once the program runs:
// its first start in a fresh folder makes the settings file anew.
class UpdateSettings {
public:
    ~UpdateSettings() { kglWritePrivateProfileString(u"Maintenance", nullptr, nullptr, settings); }
    void Set(const char16_t* key, const std::string& value)
    {
        kglWritePrivateProfileString(u"Maintenance", key, value.empty() ? nullptr : kglUtf8ToUtf16(value).c_str(),
                                     settings);
    }
    int LastCheck() { return kglGetPrivateProfileInt(u"Maintenance", u"UpdatesLastCheck", -1, settings); }

private:
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
};

// The text of the dialog's item, or of a message box's text for item 0xFFFF.
std::string ItemText(HWND dialog, int item)
{
    WCHAR text[512] = {};
    GetDlgItemTextW(dialog, item, text, 512);
    return Narrow(U(text));
}

// Runs the command and answers what it shows with the button; the text of its item.
std::string CheckAndAnswer(const OrdalisProcess& run, HWND frame, int item, UINT button)
{
    PostMessageW(frame, WM_COMMAND, kCheckForUpdates, 0);
    HWND dialog = WaitForDialog(run);
    if (!dialog)
        return "no dialog";
    const std::string text = ItemText(dialog, item);
    PostMessageW(dialog, WM_COMMAND, button, 0);
    WaitUntil([&] { return !IsWindow(dialog); });
    return text;
}

}  // namespace

TEST(OrdalisUpdate, TheCommandOffersTheNewestBuildOfThisVersion)
{
    UpdateSettings settings;
    LocalHttpServer server(kHeaders + Offer("2014", 3900) + Offer("2014", 4200) + Offer("2015", 5000) +
                           Offer("2014", 4100) + "[ORDUPDATE];2014;4900;Build 4900;http://updates.invalid/4900\r\n");
    LocalHttpServer cut(kHeaders + std::string(1022, 'x') + Offer("2014", 4400) + std::string(1023, 'x') +
                        Offer("2014", 4300));
    LocalHttpServer beta(kHeaders + Offer("2014", 4200) + Offer("beta", 4000));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    settings.Set(u"UpdatesHostURL", server.Host());
    settings.Set(u"UpdatesFileURL", "/OrdUpdatesList.txt");
    EXPECT_FALSE(SendMessageW(frame, kMenuItemState, kCheckForUpdates, 0) & MF_GRAYED);

    EXPECT_EQ(CheckAndAnswer(run, frame, kOfferText, IDCANCEL), "Build 4200");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /OrdUpdatesList.txt HTTP/1.1\r\nHost: " + server.Host() +
                                        "\r\nConnection: close\r\n\r\n");
    settings.Set(u"UpdatesHostURL", cut.Host());
    EXPECT_EQ(CheckAndAnswer(run, frame, kOfferText, IDCANCEL), "Build 4300");
    settings.Set(u"UpdatesHostURL", beta.Host());
    settings.Set(u"UpdatesVersionID", "Beta");
    EXPECT_EQ(CheckAndAnswer(run, frame, kOfferText, IDCANCEL), "Build 4000");
    Close(run, frame);
    EXPECT_GT(settings.LastCheck(), 9000);
}

TEST(OrdalisUpdate, AServerThatIsDownIsToldAndTheDayIsNotNoted)
{
    UpdateSettings settings;
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    settings.Set(u"UpdatesHostURL", LocalHttpServer::ClosedHost());
    settings.Set(u"UpdatesFileURL", "/OrdUpdatesList.txt");
    EXPECT_EQ(CheckAndAnswer(run, frame, 0xFFFF, IDOK), ResourceText(1675));
    Close(run, frame);
    EXPECT_EQ(settings.LastCheck(), -1);
}
