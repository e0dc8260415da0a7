// Listing sections and keys of a settings file: the foundation's reader against Wine's own
// GetPrivateProfileStringW on the same files, for every buffer size from 0 to two past the whole
// list. The answers and every character of the buffer must agree, and nothing around the buffer
// may change.
#include "UI/testing/wine_gtest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "core/kglSettings.h"

namespace {

const char* const kFiles[] = {
    "[ab]\r\n",
    "[ab]\r\n[c]\r\n",
    "[ab]\r\n[c]\r\n[def]\r\n",
    "[s]\r\nab=1\r\n",
    "[s]\r\nab=1\r\nc=2\r\n",
    "[s]\r\nab=1\r\nc=2\r\ndef=3\r\n",
    "[s]\r\n",
};
constexpr uint32_t kMaxSize = 18;  // the longest list (12 characters) and more
constexpr size_t kGuard = 4;       // characters watched before and after the buffer

// The buffer with its guards as text, zeros shown as '|', and the answer.
std::string Shown(const std::vector<char16_t>& cells, uint32_t answer) {
    std::string out;
    for (char16_t c : cells) out += c == 0 ? '|' : char(c);
    return out + " -> " + std::to_string(answer);
}

class ProfileListing : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ordalis-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (const std::string& file : written) std::remove(file.c_str());
        std::remove(folder.c_str());
    }

    // Writes the text to a new file and answers its Windows path on drive Z:.
    std::u16string Write(const char* text, int index) {
        std::string path = folder + "/f" + std::to_string(index) + ".ini";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
        written.push_back(path);
        std::u16string windows = u"Z:";
        for (char c : path) windows += c == '/' ? u'\\' : char16_t(c);
        return windows;
    }

    std::string folder;
    std::vector<std::string> written;
};

TEST_F(ProfileListing, SectionsAndKeysAsWineListsThem) {
    int index = 0;
    for (const char* text : kFiles) {
        std::u16string file = Write(text, index++);
        for (const char16_t* section : {static_cast<const char16_t*>(nullptr), u"s"}) {
            for (uint32_t size = 0; size <= kMaxSize; size++) {
                std::vector<char16_t> ours(size + 2 * kGuard, u'#'), wine(ours);
                                uint32_t ourAnswer = kglGetPrivateProfileString(section, nullptr, u"dflt",
                                                                ours.data() + kGuard, size,
                                                                file.c_str());
                                uint32_t wineAnswer = GetPrivateProfileStringW(
                    reinterpret_cast<const WCHAR*>(section), nullptr, L"dflt",
                    reinterpret_cast<WCHAR*>(wine.data() + kGuard), size,
                    reinterpret_cast<const WCHAR*>(file.c_str()));
                // Wine itself writes a zero before or past the buffer in a few of these cases
                // (a size of 0 or 1); ours keeps to the buffer.
                std::fill(wine.begin(), wine.begin() + kGuard, u'#');
                std::fill(wine.end() - kGuard, wine.end(), u'#');
                EXPECT_EQ(Shown(ours, ourAnswer), Shown(wine, wineAnswer))
                    << text << (section ? "keys" : "sections") << " into " << size;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
