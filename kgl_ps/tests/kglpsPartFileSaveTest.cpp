// Part-file saves killed at any moment: the file stays whole and private, and the temporaries
// the killed saves left go with the next save.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <random>

#include "kgl_ps/tests/kglpsTestSession.h"
#include "kits/pk/pk_part.h"

namespace {

// Each test starts with a fresh kernel session from the base fixture, and the fork below copies
// that session into the child.
class PartFileSaves : public kglpsSessionTest {
protected:
    // Writes the one body as a text part file under key and hands back the kernel's code; the
    // killed child calls it without looking at the answer.
    static PK_ERROR_code_t Save(int body, const std::string& key)
    {
        const PK_PART_transmit_o_t options{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        return PK_PART_transmit(1, &body, key.c_str(), &options);
    }
    // The volumes of what the file holds; empty when it cannot be received.
    static std::vector<double> Volumes(const std::string& key)
    {
        const PK_PART_receive_o_t options{6, PK_transmit_format_text_c, PK_LOGICAL_false, PK_receive_native_c, {},
                                          PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        std::vector<double> volumes;
        // A file that cannot be read gives an empty list, which the size check after each kill
        // turns into a failure.
        if (PK_PART_receive(key.c_str(), &options, &n, &parts) != PK_ERROR_no_errors)
            return volumes;
        for (int i = 0; i < n; ++i) {
            volumes.push_back(0);
            PK_TOPOL_eval_mass_props(parts[i], &volumes.back());
        }
        // The received parts are deleted and the array freed, so the fifty reads leave nothing
        // behind in the session.
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        return volumes;
    }
};

TEST_F(PartFileSaves, KilledSavesLeaveTheFileWholeAndPrivateAndTheNextSaveClearsTheirTemporaries)
{
    const std::filesystem::path folder = kglpsScratchFolder(kglpsTestName());
    const std::string key = (folder / "part.x_t").string(), &file = key;
    // Volumes 1 (1×1×1) and 24 (2×3×4) let a read tell which of the two saves the file holds.
    const int small = Block(1, 1, 1), large = Block(2, 3, 4);
    ASSERT_EQ(Save(small, key), PK_ERROR_no_errors);
    // Set apart from the default, so that the checks show every save keeping the file's own mode.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);

    // A fixed seed repeats the same kill moments on every run.
    std::mt19937 random(40);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE(trial);
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // Even passes write the large block and odd ones the small, so either may be whole on
            // disk when the kill lands; the loop ends only by the signal.
            for (int i = 0;; ++i)
                Save(i % 2 ? small : large, key);
        }
        // Up to 20 ms, so the kill falls at varied points, including before the first save is
        // done.
        usleep(useconds_t(std::uniform_int_distribution<int>(0, 20000)(random)));
        kill(saver, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the file is read.
        ASSERT_EQ(waitpid(saver, &status, 0), saver);

        const std::vector<double> volumes = Volumes(key);
        ASSERT_EQ(volumes.size(), 1u);
        // Exactly one solid of volume 1 or 24 means an earlier save, whole, never a mix or a
        // cut-off file.
        EXPECT_TRUE(std::abs(volumes[0] - 1) < 1e-9 || std::abs(volumes[0] - 24) < 1e-9) << volumes[0];
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // One save after all the kills; the folder must then hold nothing but the part file.
    ASSERT_EQ(Save(small, key), PK_ERROR_no_errors);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"part.x_t"});
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A new part file takes the usual permissions, and the save leaves the process's mask alone.
TEST_F(PartFileSaves, ANewFileTakesTheUsualPermissionsWithoutTouchingTheProcessMask)
{
    const std::filesystem::path folder = kglpsScratchFolder(kglpsTestName());
    // With mask 027, a new file created as 0666 comes out 0640, which is 0666 with the 027 bits
    // cleared.
    const mode_t mask = umask(027);
    ASSERT_EQ(Save(Block(1, 1, 1), (folder / "fresh.x_t").string()), PK_ERROR_no_errors);
    // umask answers the mask in force, so 027 here shows the save left the test's mask in place;
    // the call also puts the old mask back.
    EXPECT_EQ(umask(mask), 027u);
    struct stat st;
    ASSERT_EQ(stat((folder / "fresh.x_t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
