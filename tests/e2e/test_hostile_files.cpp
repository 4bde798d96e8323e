// Outside files in the real binary's way: mix files no take could hold, and links, FIFOs, folders
// and oversized files in the data folder's places (the service settings, the event logs, the lock).
// Each run is bounded: a start that would hang is killed and the test fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/e2e/QuivProcess.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const std::string kTake = QUIV_SOURCE_DIR "/tests/e2e/fixtures/Pop_v1.quivmix";

// quiv-author render refuses each, naming the file and the member, at once (a number past a double
// aborted it, a moment a year out kept it busy for hours, a week of frames wrote about 100 GB, 300 000
// actions rendered with exit 0 while commands were dropped); quiv --play says the same and runs on.
TEST(HostileFilesTest, AMixFileNoTakeHoldsIsRefusedByRenderAndPlayNamingTheMember) {
    kit::TempDir t{"hostile"};
    const std::string take = kit::ReadFile(kTake);
    auto edited = [&](auto change) {
        Json j = Json::parse(take);
        change(j);
        return j.dump(1);
    };
    std::string overflow = take;
    overflow.replace(overflow.find("\"time\": 12.466666666666667"), 26, "\"time\": 1e999");
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"overflow", overflow, "not valid JSON at actions[2].at.time: number overflow"},
        {"year", edited([](Json& j) { j["actions"][2]["at"]["unscaled"] = j["actions"][2]["at"]["time"] = 3600.0 * 24 * 365; }),
         "actions[2].at.unscaled: is 31536000.0 s, after the take's end"},
        {"week", edited([](Json& j) { j["recording"]["frames"] = int64_t(48000) * 3600 * 24 * 7; }), "recording.frames: is 29030400000"},
        {"crowd", edited([](Json& j) {
             const Json last = j["actions"][2];
             for (int i = 0; i < 300000; ++i) j["actions"].push_back(last);
         }),
         "actions: 300003 actions in a take of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = t.File(std::string(c.name) + ".quivmix"), out = t.File(std::string(c.name) + ".wav");
        kit::WriteFile(file, c.text);
        const kit::Ran render = kit::Run(kit::Command("quiv-author", "render " + file + " --out " + out), {.timeoutSeconds = 60});
        EXPECT_EQ(render.exitCode, 1) << render.err.substr(0, 2000);
        EXPECT_NE(render.err.find(file + ": " + c.says), std::string::npos) << render.err.substr(0, 2000);
        EXPECT_FALSE(fs::exists(out));

        const e2e::QuivRun play = e2e::RunQuiv(t.path, "wait 8\nquit\n", "--headless --play " + file);
        EXPECT_EQ(play.exitCode, 0) << play.err.substr(0, 2000);
        EXPECT_EQ(play.answers.size(), 2u) << play.raw.substr(0, 500);
        EXPECT_NE(play.err.find("--play: " + file + ": " + c.says), std::string::npos) << play.err.substr(0, 2000);
    }
}

// What stands in the data folder's services.json instead of a file is refused unread, saying what
// it is, and the run goes on with the shipped settings (a FIFO hung the start for good, a link to
// /dev/zero grew the run to 7 GB in 15 s, a folder was "not valid JSON").
TEST(HostileFilesTest, ServiceSettingsThatAreNoPlainFileAreRefusedUnread) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file, const fs::path& outside);
        const char* says;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "it is not a regular file"},
        {"zero", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); }, "it is a link"},
        {"link", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f); }, "it is a link"},
        {"folder", [](const fs::path& f, const fs::path&) { fs::create_directories(f); }, "it is a folder"},
        {"huge", [](const fs::path& f, const fs::path&) { kit::WriteFile(f, "{\"analytics\": {}, \"x\": \"" + std::string(3 << 20, 'x') + "\"}"); },
         "it is larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::TempDir t{"hostile"};
        fs::create_directories(t.path / "data");
        kit::WriteFile(t.path / "outside.json", R"({"mediation": {"sdkKey": "theirs"}})");
        c.make(t.path / "data/services.json", t.path / "outside.json");
        const e2e::QuivRun run = e2e::RunQuiv(t.path, "ads\nquit\n", "--headless");
        EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
        ASSERT_EQ(run.answers.size(), 2u) << run.raw.substr(0, 500);
        EXPECT_EQ(run.answers[0]["ok"], true);
        EXPECT_NE(run.err.find("services.json: cannot be read (" + std::string(c.says) + "); using the shipped service settings"),
                  std::string::npos)
            << run.err.substr(0, 2000);
        EXPECT_EQ(run.err.find("not valid JSON"), std::string::npos) << run.err.substr(0, 2000);
    }
}

// The event logs are written only as files of the data folder: through a link the events went
// to the file it named, and a FIFO hung the start until someone read it.
TEST(HostileFilesTest, EventLogsAreNeverWrittenThroughALinkNorWaitedOnAsAFifo) {
    for (const char* sinkName : {"analytics.jsonl", "attribution.jsonl"}) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(sinkName) + (fifo ? " as a FIFO" : " as a link"));
            kit::TempDir t{"hostile"};
            fs::create_directories(t.path / "data");
            const fs::path sink = t.path / "data" / sinkName;
            kit::WriteFile(t.path / "outside.txt", "theirs\n");
            if (fifo) ASSERT_EQ(::mkfifo(sink.c_str(), 0600), 0);
            else fs::create_symlink(t.path / "outside.txt", sink);
            const e2e::QuivRun run = e2e::RunQuiv(t.path, "wait 2\nprefs\nquit\n", "--headless");
            EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
            EXPECT_EQ(run.answers.size(), 3u) << run.raw.substr(0, 500);
            EXPECT_EQ(kit::ReadFile(t.path / "outside.txt"), "theirs\n");
            if (std::string(sinkName) == "analytics.jsonl")  // the one a start writes to
                EXPECT_NE(run.err.find(std::string(sinkName) + ": cannot be written (" +
                                       (fifo ? "it is not a regular file" : "it is a link") + "); events are not kept"),
                          std::string::npos)
                    << run.err.substr(0, 2000);
        }
    }
}

// A lock file that could not keep two runs apart (a link lets each run lock what it points to;
// a folder or FIFO is no lock file) refuses the run, saying so, and the folder is left as it is.
TEST(HostileFilesTest, ALockFileThatIsNoPlainFileRefusesTheRun) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock, const fs::path& outside);
        const char* says;
    };
    const Case cases[] = {
        {"link", [](const fs::path& l, const fs::path& o) { fs::create_symlink(o, l); }, "is a link"},
        {"dangling link", [](const fs::path& l, const fs::path& o) { fs::create_symlink(o / "gone", l); }, "is a link"},
        {"folder", [](const fs::path& l, const fs::path&) { fs::create_directories(l); }, "is a folder"},
        {"fifo", [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::TempDir t{"hostile"};
        fs::create_directories(t.path / "data");
        kit::WriteFile(t.path / "outside.lock", "");
        c.make(t.path / "data/quiv.lock", t.path / "outside.lock");
        const e2e::QuivRun run = e2e::RunQuiv(t.path, "prefs set Coin int 9\nprefs save\n", "--headless");
        EXPECT_EQ(run.exitCode, 1) << run.err.substr(0, 2000);
        EXPECT_TRUE(run.answers.empty()) << run.raw.substr(0, 500);
        EXPECT_NE(run.err.find("quiv.lock " + std::string(c.says)), std::string::npos) << run.err.substr(0, 2000);
        EXPECT_FALSE(fs::exists(t.path / "data/prefs.json"));
        EXPECT_EQ(kit::ReadFile(t.path / "outside.lock"), "");
    }
}

}  // namespace
