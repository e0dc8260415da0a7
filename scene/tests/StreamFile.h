// A temporary file for chunk-stream tests: write through a stream and read the bytes back, or
// put bytes in the file and read them through a stream. The folder goes with the object.
#pragma once

#include "core/kglStream.h"
#include "core/kglString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class StreamFile
{
public:
    StreamFile()
    {
        const char* base = std::getenv("ORDALIS_TEST_TMP");
        std::filesystem::path parent = base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "stream-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        path = folder + "/file.bin";
    }
    ~StreamFile()
    {
        Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    kglStream* OpenWrite()
    {
        Close();
        return stream = Open(KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS);
    }
    kglStream* OpenRead(const Bytes& bytes)
    {
        Close();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return stream = Open(KGL_GENERIC_READ, KGL_OPEN_EXISTING);
    }
    // Closes the stream and answers what the file holds.
    Bytes Contents()
    {
        Close();
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Close()
    {
        if (stream) {
            EXPECT_EQ(kglStreamClose(stream), 1);
        }
        stream = nullptr;
    }

private:
    kglStream* Open(uint32_t access, uint32_t disposition)
    {
        kglString name;
        name.SetUtf8(path.c_str());
        kglStream* s = kglStreamOpen(name.GetBuffer(), access, disposition, 0, KGL_FILE_ATTRIBUTE_NORMAL);
        EXPECT_NE(s, nullptr) << path;
        return s;
    }

    std::string folder, path;
    kglStream* stream = nullptr;
};

// Little-endian building blocks for expected bytes.
inline void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutId(Bytes& b, const char (&id)[5])
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(id[i]));
}
