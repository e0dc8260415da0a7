// The update check's logic without the network: the server setting and the request that fetches
// the list, the list's six-field update lines, the newest build they offer of one version, and
// the day numbers the check writes back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

// The list as the server sends it, headers included, is saved under this name in the temporary
// folder. More than kglUpdateListMaxBytes is no update list: the download fails instead of
// filling the disk for a server that never stops.
inline constexpr const char16_t* kglUpdateListName = u"OrdUpdatesList.txt";
inline constexpr size_t kglUpdateListMaxBytes = 1u << 20;
inline constexpr size_t kglUpdateLineMax = 1023;
inline constexpr size_t kglUpdateHostMax = 255;

// One line "[ORDUPDATE];version id;build;text;address;second text" of the list.
struct kglUpdateOffer {
    std::u16string versionId;
    int32_t build = 0;
    std::u16string text;
    std::u16string address;  // opened when the user accepts
    std::u16string note;
};

// The fields of an update line of 8-bit (Windows-1252) text. False, with offer left alone, when
// the line does not split into exactly six fields within their lengths (63 characters each for
// the first four, 127 for the others), the first is not the marker, or the build is not a
// decimal number.
bool kglParseUpdateLine(std::string_view line, kglUpdateOffer& offer);

// Reads the list to its end. A line ends at CR or LF or after 1023 characters (the rest forms the
// next line); empty lines are skipped. Of the offers of versionId (compared without case) above
// build, best becomes the highest (the first of equal builds); false when there is none. The
// shell would run a program or open a local file named as the address: an offer is taken only
// with an http or https address.
bool kglFindUpdate(FILE* list, std::u16string_view versionId, int32_t build, kglUpdateOffer& best);

// The server setting "host" or "host:port" (port 80 when none). False for an empty host, a host
// longer than 255 characters, or a port that is not a number from 1 to 65535.
bool kglSplitUpdateHost(std::string_view setting, std::string& host, uint16_t& port);

// The request for the list at path on the server named host (as the setting names it).
std::string kglUpdateRequest(std::string_view path, std::string_view host);

// Whole days from 1 January 2000, 00:00 local time, to the time; 0 for earlier times.
int32_t kglDaysSince2000(time_t time);
