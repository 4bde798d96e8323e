#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/UserDirs.h"
#include "tests/kit/Env.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

// user-dirs.dirs is shell syntax; only plain $HOME-relative and absolute values may count, and
// nothing in it is ever run or expanded beyond a leading $HOME.
TEST(UserDirsTest, OnlyHomeRelativeAndAbsoluteValuesCount) {
    // C++ doubles the escapes here: the parsed text holds \" and \$, which must come out as a
    // plain quote and dollar sign. When the name is assigned twice the later line wins, so one
    // then two gives /home/p/two.
    struct Case {
        const char* text;
        const char* want;  // nullptr: not used
    } cases[] = {
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", "/home/p/Music"},
        {"# a comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/p/Musik"},
        {"XDG_MUSIC_DIR=\"/srv/music\"", "/srv/music"},
        {"  XDG_MUSIC_DIR = \"$HOME/My Music\"  ", "/home/p/My Music"},
        {"XDG_MUSIC_DIR=\"$HOME/a\\\"b\"", "/home/p/a\"b"},
        {"XDG_MUSIC_DIR=\"$HOME/x\\$y\"", "/home/p/x$y"},
        {"XDG_MUSIC_DIR=\"$HOME/one\"\nXDG_MUSIC_DIR=\"$HOME/two\"", "/home/p/two"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", nullptr},
        {"XDG_MUSIC_DIR=\"$HOME\"", nullptr},                 // the home folder itself: switched off
        {"XDG_MUSIC_DIR=\"Music\"", nullptr},                 // relative
        {"XDG_MUSIC_DIR=$HOME/Music", nullptr},               // not quoted
        {"XDG_MUSIC_DIR=\"$(rm -rf ~)/Music\"", nullptr},     // a command
        {"XDG_MUSIC_DIR=\"`id`/Music\"", nullptr},
        {"XDG_MUSIC_DIR=\"$OTHER/Music\"", nullptr},
        {"XDG_MUSIC_DIR=\"$HOMEX/Music\"", nullptr},
        {"XDG_MUSIC_DIR=\"/srv/$HOME\"", nullptr},            // $HOME not leading
        {"XDG_MUSIC_DIR=\"$HOME/a\\nb\"", nullptr},           // an unknown escape
        {"XDG_MUSIC_DIR=\"$HOME/ok\" ; rm x", nullptr},
    };
    for (const auto& c : cases) {
        std::string problem;
        const auto got = engine::ParseUserDir(c.text, "XDG_MUSIC_DIR", "/home/p", &problem);
        if (c.want) {
            // Has to stop the test, because the next line dereferences the optional; a failure
            // here leaves the later cases unrun.
            ASSERT_TRUE(got.has_value()) << c.text << ": " << problem;
            EXPECT_EQ(*got, c.want) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text << " gave " << got.value_or("");
        }
    }
}

TEST(UserDirsTest, TheMusicFolderComesFromTheConfigFileElseHome) {
    kit::QuietLog quiet;
    kit::TempDir dir{"userdirs"};
    kit::ScopedEnv home("HOME", dir.File("home"));
    kit::ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
    kit::ScopedEnv music("XDG_MUSIC_DIR", std::nullopt);
    EXPECT_EQ(engine::MusicDir(), dir.File("home") + "/Music") << "no file: ~/Music";
    std::filesystem::create_directories(dir / "config");
    kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(engine::MusicDir(), dir.File("home") + "/Tunes");
    kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"`touch pwned`\"\n");
    EXPECT_EQ(engine::MusicDir(), dir.File("home") + "/Music") << "an unsafe value falls back";
    EXPECT_TRUE(quiet.capture.Contains("XDG_MUSIC_DIR is not used"));
}

// XDG_MUSIC_DIR set in the environment wins over the file when it is an absolute path; any other
// value is passed over, with a line in the log, for the file, then ~/Music.
TEST(UserDirsTest, TheEnvironmentsMusicFolderWinsWhenAbsolute) {
    kit::TempDir dir{"userdirs"};
    kit::ScopedEnv home("HOME", dir.File("home"));
    kit::ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
    kit::ScopedEnv music("XDG_MUSIC_DIR");
    std::filesystem::create_directories(dir / "config");
    struct Case {
        std::optional<std::string> env;
        bool file;  // a user-dirs.dirs naming ~/Tunes
        std::string want;
        bool logged;
    };
    const std::string h = dir.File("home");
    const Case cases[] = {
        {"/srv/music", true, "/srv/music", false},
        {"/srv/music", false, "/srv/music", false},
        {"Music", true, h + "/Tunes", true},
        {"~/Music", false, h + "/Music", true},
        {"", true, h + "/Tunes", false},  // empty counts as not set
        {std::nullopt, true, h + "/Tunes", false},
        {std::nullopt, false, h + "/Music", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.value_or("(unset)") + (c.file ? ", with the file" : ""));
        music.Set(c.env);
        std::filesystem::remove(dir / "config" / "user-dirs.dirs");
        if (c.file) kit::WriteFile(dir / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
        kit::QuietLog quiet;
        EXPECT_EQ(engine::MusicDir(), c.want);
        EXPECT_EQ(quiet.capture.Contains("in the environment is not an absolute path"), c.logged);
    }
}

}  // namespace
