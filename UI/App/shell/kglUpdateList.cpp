// The update list's lines and offers, the server setting, the request and the day numbers.
#include "UI/App/shell/kglUpdateList.h"

#include <array>
#include <cstdint>

#include "core/kglString.h"

namespace {

constexpr std::string_view kMarker = "[ORDUPDATE]";
// The longest length of each of the six fields, in field order.
constexpr std::array<size_t, 6> kFieldMax = {63, 63, 63, 63, 127, 127};

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A decimal number below limit; false when it is not one.
bool ParseDecimal(std::string_view text, uint32_t limit, uint32_t& value)
{
    if (!AllDigits(text))
        return false;
    // The test after each digit stops the loop as soon as n reaches limit, so many digits cannot
    // overflow; leading zeros are allowed, so "08080" reads as 8080.
    uint64_t n = 0;
    for (char c : text) {
        n = n * 10 + uint64_t(c - '0');
        if (n >= limit)
            return false;
    }
    value = uint32_t(n);
    return true;
}

bool IsWebAddress(const std::u16string& address)
{
    for (const char16_t* scheme : {u"http://", u"https://"}) {
        const size_t length = kglWcsLen(scheme);
        if (address.size() > length && !kglWcsICmp(address.substr(0, length).c_str(), scheme))
            return true;
    }
    return false;
}

}  // namespace

bool kglParseUpdateLine(std::string_view line, kglUpdateOffer& offer)
{
    std::array<std::string_view, 6> fields;
    size_t count = 0, start = 0;
    for (;;) {
        const size_t end = line.find(';', start);
        // With no further ';' the field runs to the end of the line; "a;;b" gives an empty middle
        // field.
        const std::string_view field = line.substr(start, end == std::string_view::npos ? end : end - start);
        // A seventh field fails before it is stored, and each length is checked as the field is
        // cut.
        if (count == fields.size() || field.size() > kFieldMax[count])
            return false;
        fields[count++] = field;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    uint32_t build = 0;
    // The limit is exclusive, so a build of 2147483647 is rejected and every accepted build fits
    // int32_t.
    if (count != fields.size() || fields[0] != kMarker || !ParseDecimal(fields[2], uint32_t(INT32_MAX), build))
        return false;
    offer = {kglAnsiToUtf16(fields[1]), int32_t(build), kglAnsiToUtf16(fields[3]), kglAnsiToUtf16(fields[4]),
             kglAnsiToUtf16(fields[5])};
    return true;
}

bool kglFindUpdate(FILE* list, std::u16string_view versionId, int32_t build, kglUpdateOffer& best)
{
    const std::u16string wanted(versionId);
    bool found = false;
    auto consider = [&](const std::string& line) {
        kglUpdateOffer offer;
        // Comparisons are strict, so builds not above the installed one are dropped, and among
        // equal builds the first one kept stays.
        if (line.empty() || !kglParseUpdateLine(line, offer) || kglWcsICmp(offer.versionId.c_str(), wanted.c_str()) ||
            offer.build <= build || (found && offer.build <= best.build) || !IsWebAddress(offer.address))
            return;
        best = offer;
        found = true;
    };
    std::string line;
    for (int c; (c = fgetc(list)) != EOF;) {
        // A CR LF pair ends the line and then yields an empty one, which consider skips.
        if (c == '\r' || c == '\n') {
            consider(line);
            line.clear();
            continue;
        }
        line.push_back(char(c));
        // A line reaching 1023 characters is handed over, and the next character starts a new
        // line.
        if (line.size() == kglUpdateLineMax) {
            consider(line);
            line.clear();
        }
    }
    // The last line may have no line end.
    consider(line);
    return found;
}

bool kglSplitUpdateHost(std::string_view setting, std::string& host, uint16_t& port)
{
    uint32_t number = 80;
    // The last colon splits the port off; "host:" fails because an empty port is not a number, and
    // "host:65536" fails the limit.
    const size_t colon = setting.rfind(':');
    if (colon != std::string_view::npos && !ParseDecimal(setting.substr(colon + 1), 65536, number))
        return false;
    // Without a colon, colon is npos and the whole setting is the host.
    const std::string_view name = setting.substr(0, colon);
    // number is 80 unless a port was parsed, so only an explicit ":0" is rejected here.
    if (name.empty() || name.size() > kglUpdateHostMax || number == 0)
        return false;
    host = name;
    port = uint16_t(number);
    return true;
}

std::string kglUpdateRequest(std::string_view path, std::string_view host)
{
    std::string request = "GET ";
    // Connection: close makes the server end the stream after the reply, so reading until the
    // connection closes gets the whole list.
    request.append(path).append(" HTTP/1.1\r\nHost: ").append(host).append("\r\nConnection: close\r\n\r\n");
    return request;
}

int32_t kglDaysSince2000(time_t time)
{
    std::tm start = {};
    // tm_year counts from 1900, so 100 is 2000; month 0 and day 1 give 1 January at 00:00.
    start.tm_year = 100;
    start.tm_mday = 1;
    // -1 lets mktime work out whether daylight saving applies at that local time.
    start.tm_isdst = -1;
    // 86400 seconds to a day; the cast below truncates, so 1.9 days count as 1.
    const double days = difftime(time, mktime(&start)) / 86400;
    // Times before the start give 0, and a count too large for int32_t is held at INT32_MAX.
    return days <= 0 ? 0 : days >= double(INT32_MAX) ? INT32_MAX : int32_t(days);
}
