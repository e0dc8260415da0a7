// Test helpers of the bridge: a kernel session per test, started as an importer starts it and
// stopped by the same owner, a scratch folder, and whole files read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kgl_ps/kglpsSession.h"

// The user folders (and with them the debug log) of each test process are its own, set before
// the foundation first looks at them.
inline std::string kglpsDocumentsFolder;
inline const bool kglpsPrivateDocuments = [] {
    const char* root = std::getenv("ORDALIS_TEST_TMP");
    kglpsDocumentsFolder = std::string(root ? root : "/tmp") + "/kgl_ps_documents_" + std::to_string(getpid());
    setenv("XDG_DOCUMENTS_DIR", kglpsDocumentsFolder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(kglpsDocumentsFolder, ignored);
    });
    return true;
}();

class kglpsSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bool startedNow = false;
        ASSERT_TRUE(kglpsSession::Start(&startedNow));
        ASSERT_TRUE(startedNow);
    }
    void TearDown() override
    {
        if (kglpsSession::Started())
            kglpsSession::Stop();
    }

    static int Block(double x, double y, double z, double cx = 0, double cy = 0, double cz = 0)
    {
        PK_VECTOR_t corner{{cx, cy, cz}};
        int body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, &corner, &body), PK_ERROR_no_errors);
        return body;
    }
    template <class Ask>
    static std::vector<int> List(Ask ask, int owner)
    {
        int n = 0;
        int* items = nullptr;
        EXPECT_EQ(ask(owner, &n, &items), PK_ERROR_no_errors);
        std::vector<int> out(items, items + n);
        PK_MEMORY_free(items);
        return out;
    }
};

// The running test's name, for folders that tests run in parallel processes must not share.
inline std::string kglpsTestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// A fresh folder for the test's files.
inline std::filesystem::path kglpsScratchFolder(const std::string& name)
{
    const char* root = std::getenv("ORDALIS_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / ("kgl_ps_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string kglpsReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
