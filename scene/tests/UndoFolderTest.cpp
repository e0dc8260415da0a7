// The shared list of undo folders: which paths count as undo folders, what the crash-recovery
// listing offers, what deleting a listed path may remove, and the callbacks' identities.
#include "scene/kglUndoStore.h"

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points the temporary folder at a fresh test folder for the life of the fixture.
class UndoFolderTest : public ::testing::Test {
protected:
    // Copies the current environment and points only its temporary folder at the test folder. The
    // destructor body runs before the members are destroyed, so the environment is restored while
    // the test folder still exists.
    UndoFolderTest() : saved(kglGetEnvironment()) {
        kglEnvironment env = saved;
        env.tempFolder.SetUtf8(temp.Path().c_str());
        kglSetEnvironment(env);
    }
    ~UndoFolderTest() override { kglSetEnvironment(saved); }

    // The cases append names straight to this path, so it already ends with a separator.
    std::u16string Temp() const { return kglWide(temp.Path()); }
    // The settings come back as a block of terminated keys, and an empty key ends the block. Each
    // step skips a key's length plus its terminator.
    static std::vector<std::u16string> Listed() {
        std::vector<std::u16string> keys;
        for (const char16_t* key = kglReadDirectorySettings(); *key; key += kglWcsLen(key) + 1)
            keys.emplace_back(key);
        return keys;
    }
    // Records path as a key set to "1" in the Directory section of the shared undo list file.
    void AddKey(const std::u16string& path) {
        kglWritePrivateProfileString(u"Directory", path.c_str(), u"1",
                                     kglUndoListFile().GetBuffer());
    }
    // The default value is empty, so a read length above 0 means the key is there.
    static bool HasKey(const std::u16string& path) {
        char16_t value[8];
        return kglGetPrivateProfileString(u"Directory", path.c_str(), u"", value, 8,
                                          kglUndoListFile().GetBuffer()) > 0;
    }

    kglTestFolder temp;
    kglEnvironment saved;
};

constexpr char16_t uuid[] = u"0f8fad5b-d9cb-469f-a165-70867728950e";

}  // namespace

// The cases show that an undo folder sits directly in the temporary folder and is named ord14.0-
// followed by a brace-wrapped uuid. The final slash is optional and case does not matter. A
// different version, missing braces, anything after the brace, a short uuid group, an underscore,
// a subfolder, "..", a path outside the folder, and an empty path are all rejected.
TEST_F(UndoFolderTest, NamesOfUndoFolders) {
    std::u16string t = Temp();
    struct Case {
        std::u16string path;
        bool undo;
    } cases[] = {
        {t + u"ord14.0-{" + uuid + u"}/", true},
        {t + u"ord14.0-{" + uuid + u"}", true},
        {t + u"ORD14.0-{0F8FAD5B-D9CB-469F-A165-70867728950E}/", true},
        {t + u"ord13.0-{" + uuid + u"}/", false},
        {t + u"ord14.0-" + uuid + u"/", false},
        {t + u"ord14.0-{" + uuid + u"}/x", false},
        {t + u"ord14.0-{" + uuid + u"}x/", false},
        {t + u"ord14.0-{0f8fad5b-d9cb-469f-a165-70867728950}/", false},
        {t + u"ord14.0-{0f8fad5b_d9cb-469f-a165-70867728950e}/", false},
        {t + u"sub/ord14.0-{" + uuid + u"}/", false},
        {t + u"../ord14.0-{" + uuid + u"}/", false},
        {u"/ord14.0-{" + std::u16string(uuid) + u"}/", false},
        {u"/home", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglIsUndoFolder(c.path.c_str()), c.undo) << kglUtf16ToUtf8(c.path);
    EXPECT_FALSE(kglIsUndoFolder(nullptr));
}

// Both folders get a snapshot file and a key, but only the undo folder is listed. Deleting the
// other path drops its key and leaves its files. Deleting the undo path removes the folder, its
// key, and the listing entry.
TEST_F(UndoFolderTest, RecoveryListsAndDeletesOnlyUndoFolders) {
    std::u16string undo = Temp() + u"ord14.0-{" + uuid + u"}/";
    std::u16string other = Temp() + u"precious/";
    for (const std::u16string& folder : {undo, other}) {
        std::filesystem::create_directories(kglUtf16ToUtf8(folder));
        kglTestFolder::Write(kglUtf16ToUtf8(folder) + "qmu1.tmp", "snapshot");
        AddKey(folder);
    }
    EXPECT_EQ(Listed(), std::vector<std::u16string>{undo});

    kglDeleteFile(other.c_str());
    EXPECT_TRUE(std::filesystem::exists(kglUtf16ToUtf8(other) + "qmu1.tmp"));
    EXPECT_FALSE(HasKey(other));

    kglDeleteFile(undo.c_str());
    EXPECT_FALSE(std::filesystem::exists(kglUtf16ToUtf8(undo)));
    EXPECT_FALSE(HasKey(undo));
    EXPECT_TRUE(Listed().empty());
}

// The link has an undo folder's name but points to keep. After the delete, keep's data must still
// be there. A plain file is simply removed.
TEST_F(UndoFolderTest, DeletingAFileOrALinkNeverFollowsIt) {
    std::string keep = temp / "keep";
    std::filesystem::create_directories(keep);
    kglTestFolder::Write(keep + "/data", "x");
    std::string link = temp / ("ord14.0-{" + kglUtf16ToUtf8(uuid) + "}");
    std::filesystem::create_directory_symlink(keep, link);
    kglDeleteFile(kglWide(link).c_str());
    EXPECT_TRUE(std::filesystem::exists(keep + "/data"));

    std::string file = temp / "plain.tmp";
    kglTestFolder::Write(file, "x");
    kglDeleteFile(kglWide(file).c_str());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Each key holds at least 47 characters plus its terminator, so 300 keys need over 14000
// characters. The ids 10000000 to 10000299 fill the first uuid group with 8 digits, so every key
// is a valid undo name.
TEST_F(UndoFolderTest, ListingFitsItsBuffer) {
    // More keys than 8192 characters hold: the listing keeps whole keys and stays terminated.
    for (int i = 0; i < 300; ++i) {
        std::u16string id = kglUtf8ToUtf16(std::to_string(10000000 + i));
        AddKey(Temp() + u"ord14.0-{" + id + u"-d9cb-469f-a165-70867728950e}/");
    }
    std::vector<std::u16string> keys = Listed();
    EXPECT_GT(keys.size(), 50u);
    EXPECT_LT(keys.size(), 300u);
    for (const std::u16string& key : keys) EXPECT_TRUE(kglIsUndoFolder(key.c_str()));
}

// Identities are nonzero and distinct. Looking one up finds its live callback, and after that
// callback is destroyed the lookup returns null. Identity 0 never resolves, and a new callback
// does not reuse a freed identity.
TEST(UndoCallback, IdentitiesAreUniqueAndForgotten) {
    auto first = std::make_unique<kglUndoCallback>();
    kglUndoCallback second;
    uint32_t gone = first->Identity();
    EXPECT_NE(gone, 0u);
    EXPECT_NE(gone, second.Identity());
    EXPECT_EQ(kglUndoCallback::FromIdentity(gone), first.get());
    first.reset();
    EXPECT_EQ(kglUndoCallback::FromIdentity(gone), nullptr);
    EXPECT_EQ(kglUndoCallback::FromIdentity(0), nullptr);
    kglUndoCallback third;
    EXPECT_NE(third.Identity(), gone);
}
