// The file a fuzz target hands its input to: one per process, in a private temporary folder,
// rewritten with every input; the folder goes, with whatever the target put beside the file,
// when the process ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/kglString.h"

struct FuzzInputFile {
    explicit FuzzInputFile(const char* name)
        : folder(MakeFolder()), path(folder + name), wide(kglUtf8ToUtf16(path)) {}
    ~FuzzInputFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    void Write(const uint8_t* data, size_t size) const {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || write(fd, data, size) != ssize_t(size)) abort();
        close(fd);
    }

    std::string folder;  // with its closing slash
    std::string path;
    std::u16string wide;

private:
    static std::string MakeFolder() {
        char folder[] = "/tmp/ordalis-fuzz-XXXXXX";
        if (!mkdtemp(folder)) abort();
        return std::string(folder) + "/";
    }
};
