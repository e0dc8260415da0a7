// The update list: which offer of a downloaded list is taken, how its lines are read, the server
// setting and request, and the day numbers of the check.
#include "UI/App/shell/kglUpdateList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/kglString.h"

namespace {

std::string UpdateLine(const std::string& version, int build, const std::string& text = "t")
{
    return "[ORDUPDATE];" + version + ";" + std::to_string(build) + ";" + text + ";http://a/" + std::to_string(build) +
           ";n" + std::to_string(build);
}

// The offer found in the list for the program's build 3969 of version "2014"; build -1 for none.
kglUpdateOffer FindOffer(const std::string& list, std::u16string_view version = u"2014", int32_t build = 3969)
{
    FILE* file = fmemopen(const_cast<char*>(list.data()), list.size(), "r");
    kglUpdateOffer offer;
    if (!kglFindUpdate(file, version, build, offer))
        offer.build = -1;
    fclose(file);
    return offer;
}

time_t LocalDay(int year, int month, int day, int hour)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return mktime(&t);
}

}  // namespace

TEST(UpdateList, TheHighestNewerBuildOfTheProgramsVersionIsOffered)
{
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    struct Case {
        std::string list;
        std::u16string_view version;
        int32_t expected;
    } cases[] = {
        {headers + UpdateLine("2014", 3900) + "\r\n" + UpdateLine("2014", 4100) + "\r\n" + UpdateLine("2014", 4200) + "\r\n", u"2014", 4200},
        {UpdateLine("2014", 4200) + "\n" + UpdateLine("2014", 4100), u"2014", 4200},
        // Another version's newer build is not this program's.
        {UpdateLine("2015", 5000) + "\n" + UpdateLine("2014", 4100), u"2014", 4100},
        {UpdateLine("2015", 5000), u"2014", -1},
        // The version id is compared without case (a version id the settings name, say).
        {UpdateLine("Beta-X", 4000) + "\n" + UpdateLine("2014", 4300), u"beta-x", 4000},
        {UpdateLine("2014", 3969) + "\n" + UpdateLine("2014", 100), u"2014", -1},
        // Five fields, seven fields, another marker, a build that is no number: no update line.
        {"[ORDUPDATE];2014;4500;t;http://a\n" + UpdateLine("2014", 4000), u"2014", 4000},
        {UpdateLine("2014", 4600) + ";x\n" + UpdateLine("2014", 4000), u"2014", 4000},
        {"[ORDUPDATES];2014;4700;t;a;n\n[ordupdate];2014;4700;t;a;n\n" + UpdateLine("2014", 4000), u"2014", 4000},
        {"[ORDUPDATE];2014;47x0;t;a;n\n[ORDUPDATE];2014;;t;a;n\n[ORDUPDATE];2014;99999999999;t;a;n", u"2014", -1},
        // A field over its length is no update line either.
        {UpdateLine("2014", 4800, std::string(64, 'x')) + "\n" + UpdateLine("2014", 4000, std::string(63, 'x')), u"2014", 4000},
        {"", u"2014", -1},
        // Only a web address is offered: the shell would run anything else.
        {"[ORDUPDATE];2014;4500;t;C:\\Windows\\calc.exe;n\n[ORDUPDATE];2014;4400;t;file:///etc/passwd;n\n"
         "[ORDUPDATE];2014;4300;t;http://;n\n[ORDUPDATE];2014;4200;t;HTTPS://u/4200;n\n" + UpdateLine("2014", 4100),
         u"2014", 4200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindOffer(c.list, c.version).build, c.expected) << c.list;
}

TEST(UpdateList, AnOfferCarriesItsTextsAndTheFirstOfEqualBuildsWins)
{
    const kglUpdateOffer offer =
        FindOffer("[ORDUPDATE];2014;4200;Caf\xe9 4200;http://u/1;second\r\n[ORDUPDATE];2014;4200;later;http://u/2;n\r\n");
    EXPECT_EQ(offer.build, 4200);
    EXPECT_EQ(kglUtf16ToUtf8(offer.versionId), "2014");
    EXPECT_EQ(kglUtf16ToUtf8(offer.text), "Caf\xc3\xa9 4200");
    EXPECT_EQ(kglUtf16ToUtf8(offer.address), "http://u/1");
    EXPECT_EQ(kglUtf16ToUtf8(offer.note), "second");
}

TEST(UpdateList, ALineEndsAfter1023CharactersAndTheRestIsTheNextLine)
{
    // The first 1023 characters are a line of their own; what follows is an update line, or,
    // one character earlier, an update line's end.
    const std::string padding(1023, 'x');
    EXPECT_EQ(FindOffer(padding + UpdateLine("2014", 4200)).build, 4200);
    EXPECT_EQ(FindOffer(padding.substr(1) + UpdateLine("2014", 4200)).build, -1);
}

TEST(UpdateList, TheServerSettingNamesAHostAndAPort)
{
    struct Case {
        std::string setting;
        bool ok;
        std::string host;
        uint16_t port;
    } cases[] = {
        {"updates.example", true, "updates.example", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {std::string(255, 'h'), true, std::string(255, 'h'), 80},
        {std::string(256, 'h'), false, "", 0},
        {std::string(256, 'h') + ":80", false, "", 0},
        {"", false, "", 0},
        {":80", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:8o", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(kglSplitUpdateHost(c.setting, host, port), c.ok) << c.setting;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(UpdateList, TheRequestAsksForThePathAndClosesTheConnection)
{
    EXPECT_EQ(kglUpdateRequest("/lists/OrdUpdatesList.txt", "127.0.0.1:8080"),
              "GET /lists/OrdUpdatesList.txt HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n");
}

TEST(UpdateList, DaysCountWholeDaysFrom2000)
{
    EXPECT_EQ(kglDaysSince2000(LocalDay(2000, 1, 1, 0)), 0);
    EXPECT_EQ(kglDaysSince2000(LocalDay(2000, 1, 1, 23)), 0);
    EXPECT_EQ(kglDaysSince2000(LocalDay(2000, 1, 2, 0)), 1);
    EXPECT_EQ(kglDaysSince2000(LocalDay(2026, 12, 14, 0)), 9844);
    EXPECT_EQ(kglDaysSince2000(LocalDay(2026, 12, 14, 12)), 9844);
    EXPECT_EQ(kglDaysSince2000(LocalDay(1999, 6, 1, 12)), 0);
    EXPECT_EQ(kglDaysSince2000(LocalDay(1999, 12, 31, 23)), 0);
}
