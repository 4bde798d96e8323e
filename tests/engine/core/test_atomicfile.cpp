// The atomic-file kit on its own; the preference store's tests cover it under a
// store (killed writers, files moved aside, unreadable files).
#include "engine/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
namespace AtomicFile = engine::AtomicFile;

// The helpers look at the disk with plain system calls rather than through AtomicFile, so what the
// kit reports is checked against what is really there.
class AtomicFileTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return dir.File(name); }
    // Counts whatever lies directly in the folder, so a temporary left beside the written file
    // shows as a second entry.
    size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    static unsigned Mode(const std::string& path) {
        // The struct starts zeroed, so a path that stat cannot reach gives mode 0, which matches
        // none of the modes expected below.
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
        return st.st_mode & 07777;
    }

    kit::TempDir dir{"atomic"};
};

TEST_F(AtomicFileTest, WriteReplacesWholeAndLeavesNoTemporary) {
    const std::string path = At("data.json");
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    // The new content differs from "old" in length and in every byte, so a partial or mixed write
    // would fail the comparison.
    const AtomicFile::WriteResult r = AtomicFile::Write(path, std::string(100000, 'n'));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.replaced);
    EXPECT_EQ(kit::ReadFile(path), std::string(100000, 'n'));
    EXPECT_EQ(Entries(), 1u);
    std::string problem;
    EXPECT_EQ(AtomicFile::Read(path, problem), std::string(100000, 'n'));
}

TEST_F(AtomicFileTest, NewFilesArePrivateAndKeepModeKeepsTheOldPermissions) {
    const std::string path = At("catalogue.json");
    ASSERT_TRUE(AtomicFile::Write(path, "a"));
    EXPECT_EQ(Mode(path), 0600u);
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(AtomicFile::Write(path, "b", {.keepMode = true}));
    EXPECT_EQ(Mode(path), 0644u);
    // Without keepMode even a replaced file goes back to 0600; the 0644 of the write before is not
    // carried over.
    ASSERT_TRUE(AtomicFile::Write(path, "c"));
    EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(AtomicFileTest, WriteIntoAMissingFolderFailsNamingIt) {
    const std::string path = At("gone/data.json");
    const AtomicFile::WriteResult r = AtomicFile::Write(path, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.replaced);
    EXPECT_NE(r.error.find(At("gone")), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(AtomicFileTest, ReadRefusesFoldersMissingAndOversizedFiles) {
    std::string problem;
    EXPECT_FALSE(AtomicFile::Read(At("absent"), problem));
    // rfind from position 0 matches only at the start, which leaves the rest of the message, the
    // reason, open.
    EXPECT_EQ(problem.rfind("cannot open it: ", 0), 0u) << problem;
    EXPECT_FALSE(AtomicFile::Read(dir.string(), problem));
    EXPECT_EQ(problem, "it is a folder");
    // This is 2097153 bytes, one more than the 2 MB limit of 2097152, so the limit is tested at
    // its edge; the 3 MB limit further down lets the same file through.
    ASSERT_TRUE(AtomicFile::Write(At("big"), std::string((2 << 20) + 1, 'b')));
    EXPECT_FALSE(AtomicFile::Read(At("big"), problem, size_t(2) << 20));
    EXPECT_EQ(problem, "it is larger than 2 MB");
    EXPECT_TRUE(AtomicFile::Read(At("big"), problem, size_t(3) << 20));
}

// A file kept inside one folder is read only from there: a link in its place is refused, not
// followed, however it points; any other reader still follows it.
TEST_F(AtomicFileTest, ReadCanRefuseALinkInTheFilesPlace) {
    ASSERT_TRUE(AtomicFile::Write(At("real"), "mine"));
    fs::create_symlink(At("real"), At("link"));
    // /dev/zero never reaches an end, so a reader that followed this link must judge by the file's
    // type and not by reading on.
    fs::create_symlink("/dev/zero", At("zero"));
    fs::create_symlink(At("gone"), At("dangling"));
    // One link leads to a readable file, one to a device and one to nothing, yet the answer is the
    // same: the link is refused before its target matters.
    for (const char* name : {"link", "zero", "dangling"}) {
        std::string problem;
        EXPECT_FALSE(AtomicFile::Read(At(name), problem, 1 << 20, false)) << name;
        EXPECT_EQ(problem, "it is a link") << name;
    }
    std::string problem;
    EXPECT_EQ(AtomicFile::Read(At("link"), problem), "mine");
    EXPECT_FALSE(AtomicFile::Read(At("zero"), problem, 1 << 20));
    EXPECT_EQ(problem, "it is not a regular file");
    ASSERT_TRUE(AtomicFile::Write(At("big"), std::string(3000, 'b')));
    EXPECT_FALSE(AtomicFile::Read(At("big"), problem, 2048));
    EXPECT_EQ(problem, "it is larger than 2 KB");
}

TEST_F(AtomicFileTest, MoveAsideNeverReplacesAnExistingFile) {
    const std::string path = At("f"), base = At("f.aside");
    // All three rounds ask for the same base name: the first file gets it, the next two get "-2"
    // and "-3". The contents differ to show which file went where.
    for (const char* content : {"first", "second", "third"}) {
        ASSERT_TRUE(AtomicFile::Write(path, content));
        std::string reason;
        ASSERT_TRUE(AtomicFile::MoveAside(path, base, reason)) << reason;
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(kit::ReadFile(base), "first");
    EXPECT_EQ(kit::ReadFile(base + "-2"), "second");
    EXPECT_EQ(kit::ReadFile(base + "-3"), "third");

    std::string reason;
    // A missing source gives no name but a reason, and the file already at the base name is
    // untouched.
    EXPECT_EQ(AtomicFile::MoveAside(At("absent"), base, reason), std::nullopt);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(kit::ReadFile(base), "first");
}

}  // namespace
