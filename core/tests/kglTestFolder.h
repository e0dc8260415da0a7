// A fresh folder for one test under $ORDALIS_TEST_TMP (or the system's temporary folder),
// removed with everything in it when the test ends; bytes shown and given in hex.
#pragma once

#include "core/kglString.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class kglTestFolder {
public:
    kglTestFolder()
    {
        const char* base = std::getenv("ORDALIS_TEST_TMP");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "core-XXXXXX").string();
        path = mkdtemp(pattern.data());
        path += '/';
    }
    ~kglTestFolder() { std::filesystem::remove_all(path); }
    kglTestFolder(const kglTestFolder&) = delete;
    kglTestFolder& operator=(const kglTestFolder&) = delete;

    // The folder's path, ending with '/'.
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + name; }

    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    std::string path;
};

// The wide form of a path, for the wide interfaces.
inline std::u16string kglWide(const std::string& utf8) { return kglUtf8ToUtf16(utf8); }

// Bytes as "61 62 63", the form tests state file contents in.
inline std::string kglHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string kglUnhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}
