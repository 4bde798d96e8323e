// Storage that fails after the start: the player is told where they are, nothing claimed is
// lost while the game runs, and a take is either whole or plainly not. The full disk is a file
// size limit on this process (kit::FullDisk) or on quiv (RunOptions::fileSizeLimit), /dev/full
// for --record; the game runs in this process as quiv sets it up (app::Runtime).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/takes/MixFile.h"
#include "game/takes/MixRecorder.h"
#include "game/ui/StorageNotice.h"
#include "game/widgets/UIToast.h"
#include "tests/e2e/QuivProcess.h"
#include "tests/kit/FullDisk.h"
#include "tests/kit/KillWriter.h"
#include "tests/kit/Process.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The game as quiv --headless runs it, on a data folder of this test's.
class StorageRun {
public:
    explicit StorageRun(const fs::path& data) {
        engine::Services::ResetStatics();
        app::Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.seed = 1;
        runtime = std::make_unique<app::Runtime>(o);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->OpenFirstScreenSet();
    }
    ~StorageRun() {
        automation.reset();
        runtime.reset();
    }
    json Do(const std::string& command) { return json::parse(automation->Execute(command)); }
    engine::Engine& E() { return runtime->Engine(); }
    game::UIToast& Notice() { return *E().FindByPath("Canvas/Notice")->GetComponent<game::UIToast>(); }

    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

// The value of a key in the preference file as it is on disk.
std::string SavedString(const fs::path& data, const std::string& key) {
    engine::PrefStore store;
    store.Load(data.string(), false);
    return store.GetString(key);
}

constexpr const char* kGameData = "com.quiv.game.gamedata";

class StorageFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        e2e::QuietServices(data);
        // A player whose first day's bonus is still to claim.
        kit::WriteFile(data / "prefs.json", R"({"format":"quiv-prefs","version":1,"values":{}})");
    }
    void TearDown() override { engine::Prefs().DeleteAll(); }
    kit::TempDir dir{"storage"};
    fs::path data = dir.path / "data";
    kit::QuietLog quiet;
};

// The claimed bonus and its coins stay in the game while the disk is full, the notice says so over
// the panel for as long as it lasts, and the retried save puts them on disk once space is back.
TEST_F(StorageFailureTest, AClaimOnAFullDiskIsShownKeptAndSavedOnceSpaceReturns) {
    {
        StorageRun run(data);
        run.Do("wait 6.6");
        kit::FullDisk full;
        ASSERT_EQ(run.Do("click Canvas/DailyBonus/Box/Claim")["ok"], true);
        run.Do("wait 1");
        const int coins = game::DataController::Instance()->Data.Coin;
        ASSERT_GT(coins, 0) << "the claim counted";
        EXPECT_TRUE(run.Notice().IsShowing()) << "a failed save is shown";
        EXPECT_NE(run.Notice().Message().find("The disk is full"), std::string::npos) << run.Notice().Message();
        run.Do("wait 30");
        EXPECT_TRUE(run.Notice().IsShowing()) << "and stays while saves fail";
        EXPECT_EQ(SavedString(data, kGameData).find("\"Coin\":" + std::to_string(coins)), std::string::npos);

        full.Free();
        run.Do("wait " + std::to_string(game::StorageNotice::kRetrySeconds + 0.5));
        EXPECT_NE(run.Notice().Message().find(game::StorageNotice::kSavedTitle), std::string::npos) << "space came back";
        EXPECT_NE(SavedString(data, kGameData).find("\"Coin\":" + std::to_string(coins)), std::string::npos)
            << "the retried save holds the claim";
        run.Do("wait 10");
        EXPECT_FALSE(run.Notice().IsShowing()) << "the notice goes";
    }
    engine::PrefStore after;
    after.Load(data.string(), false);
    EXPECT_EQ(after.GetInt("RewardDay", -1), 0) << "the claimed day is kept for the next launch";
}

// A Record take that cannot be written says why on its own control, names no file as the last
// recording and leaves no take behind that looks whole.
TEST_F(StorageFailureTest, ARecordTakeThatCannotBeWrittenSaysWhyOnItsControl) {
    kit::WriteFile(data / "prefs.json", R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})");
    kit::WriteFile(dir.path / "a-file", "not a folder");
    struct Case {
        const char* what;
        fs::path folder;
        bool diskFull;
        const char* says;
    } cases[] = {
        {"a full disk", dir.path / "takes", true, "disk full"},
        {"a file in the folder's place", dir.path / "a-file", false, "folder blocked"},
        {"a folder under a file", dir.path / "a-file" / "takes", false, "folder blocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorageRun run(data);
        run.Do("wait 6.6");
        ASSERT_EQ(run.Do("click Canvas/Home/Theme_0")["ok"], true);
        run.Do("wait 1");
        auto* recorder = game::MixRecorder::Instance();
        ASSERT_NE(recorder, nullptr);
        recorder->Folder = c.folder.string();
        std::optional<kit::FullDisk> full;
        if (c.diskFull) full.emplace();
        recorder->Toggle();
        run.Do("wait 3");
        EXPECT_FALSE(recorder->IsRecording());
        EXPECT_EQ(recorder->Failure(), c.says);
        EXPECT_EQ(recorder->label->Text, std::string("Not recorded\n<size=24>") + c.says + "</size>")
            << "not a running time frozen at its first second";
        EXPECT_EQ(recorder->LastRecording(), "");
        EXPECT_EQ(recorder->LastMix(), "");
        full.reset();
        recorder->Toggle();  // with room, the next press records
        run.Do("wait 1");
        EXPECT_EQ(recorder->IsRecording(), !fs::is_regular_file(dir.path / "a-file") || c.diskFull);
        if (recorder->IsRecording()) {
            EXPECT_EQ(recorder->Failure(), "");
            recorder->Toggle();
            EXPECT_NE(recorder->LastRecording(), "");
        }
    }
}

// quiv --record into a folder that is not there, or onto a full disk, fails the run with a
// message; into a good folder it succeeds.
TEST(StorageRecordOptionTest, ARecordingThatCannotBeWrittenFailsTheRun) {
    kit::TempDir t{"storage"};
    struct Case {
        const char* what;
        std::string file;
        long long room;
        int exitCode;
        const char* says;
    } cases[] = {
        {"a missing folder", t.File("missing/take.wav"), 0, 1, "cannot record into"},
        {"/dev/full", "/dev/full", 0, 1, "is not whole"},
        {"a disk that fills", t.File("full.wav"), 200 * 1024, 1, "is not whole"},
        {"room enough", t.File("good.wav"), 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::SkipDailyBonus(t.path / "data");
        e2e::QuietServices(t.path / "data");
        const kit::Ran run = kit::Run(kit::Command("quiv", "--headless --seed 1 --data-dir " + t.File("data") +
                                                               " --record " + c.file),
                                      {.input = "wait 5\nquit\n", .env = {}, .timeoutSeconds = 120, .fileSizeLimit = c.room});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (*c.says) EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(t.File("good.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_GE(info.frames, 5 * 48000);
}

// A take killed at any moment leaves a take that reads up to about its last second and a mix
// file that is valid, marked unfinished, and holds the take's length as of its last rewrite.
TEST_F(StorageFailureTest, AKilledTakeLeavesAPlayableTakeAndAMixMarkedUnfinished) {
    kit::WriteFile(data / "prefs.json", R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})");
    constexpr int kKills = 3;
    for (const engine::RecordFormat format : {engine::RecordFormat::Wav, engine::RecordFormat::Flac}) {
        for (int round = 0; round < kKills; ++round) {
            SCOPED_TRACE(std::string(engine::RecordFormatName(format)) + " round " + std::to_string(round));
            const fs::path takes = dir.path / ("takes-" + std::to_string(int(format)) + "-" + std::to_string(round));
            const kit::Killed k = kit::KillWriterDuring(7, double(round) / kKills, [&](const kit::Finished& finished) {
                StorageRun run(data);
                run.Do("wait 6.6");
                run.Do("click Canvas/Home/Theme_0");
                run.Do("wait 1");
                auto* recorder = game::MixRecorder::Instance();
                recorder->Folder = takes.string();
                recorder->Format = format;
                recorder->Toggle();
                for (int g = 1;; ++g) {
                    run.Do("wait 1");
                    finished(g);
                }
            });
            ASSERT_TRUE(k.error.empty()) << k.error;
            fs::path take, mix;
            for (const auto& f : fs::directory_iterator(takes)) {
                if (f.path().extension() == game::kMixFileExtension) mix = f.path();
                if (f.path().extension() == engine::RecordExtension(format)) take = f.path();
            }
            ASSERT_FALSE(take.empty()) << "a take";
            ASSERT_FALSE(mix.empty()) << "a mix file beside it";
            SF_INFO info{};
            SNDFILE* f = sf_open(take.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
            std::vector<float> block(2 * 4800);
            sf_count_t frames = 0;
            for (sf_count_t n; (n = sf_readf_float(f, block.data(), 4800)) > 0;) frames += n;
            sf_close(f);
            EXPECT_GE(frames, (k.last - 2) * 48000) << "the take reads up to about its last second";

            game::MixFile read;
            std::string error;
            ASSERT_TRUE(game::ReadMixFile(mix.string(), read, error)) << error;
            EXPECT_EQ(read.recording.file, take.filename().string());
            EXPECT_NE(kit::ReadFile(mix).find("\"finished\": false"), std::string::npos) << "plainly unfinished";
            EXPECT_GT(read.recording.frames, 0) << "rewritten while the take ran (every 5 s)";
            EXPECT_LE(read.recording.frames, (k.last + 1) * 48000);
        }
    }
}

}  // namespace
