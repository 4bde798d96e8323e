// Content packs: a pack's themes come after the built-in ones, play as they do, and a broken pack
// is left out without moving any other beat's ID.
#include "game/content/ContentPacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/kit/PackArt.h"

namespace {
using namespace stagetest;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kPackRate = 44100;  // not the mixer's: a pack's loops come at any rate
// One second of sound at kPackRate. The expected length at the mixer's rate and the case that
// compares a loop with a 30 bpm beat both depend on this.
constexpr int kPackFrames = 44100;

// Each test writes real packs to disk under the fixture's folder and lets game::AddPacks read them
// back, so paths, headers and links are checked against actual files.
class ContentPackTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        engine::Resources::SetPacksRoot((dir / "packs").string());
    }
    void TearDown() override {
        // The packs root is static state and would outlast this fixture, so it is changed before
        // the base class tears down, lest a later test still look in this test's folder.
        engine::Resources::SetPacksRoot("");
        StageFixture::TearDown();
    }

    // A pack of one theme with `beats` one-verse beats (the last behind a video), every file its own.
    fs::path WritePack(const std::string& name, int beats = 2) {
        // The folder name doubles as the theme's name and as part of its title, which lets a test
        // find a pack by one string.
        const fs::path pack = dir / "packs" / name;
        kit::WritePackArt(pack);
        Json list = Json::array();
        for (int b = 0; b < beats; ++b) {
            std::vector<float> samples(size_t(kPackFrames) * 2);
            // The index runs over interleaved samples, and b + 1 scales the pitch: beat 0 follows
            // sin(0.001 i), beat 1 sin(0.002 i). A loop played in place of another would therefore
            // differ sample by sample.
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * float(std::sin(0.001 * double(i) * (b + 1)));
            fs::create_directories(pack / "music");
            // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void
            // and this one returns the path.
            EXPECT_TRUE(audiotest::WriteSound((pack / "music" / ("loop" + std::to_string(b) + ".wav")).string(),
                                              SF_FORMAT_WAV | SF_FORMAT_PCM_24, kPackRate, 2, samples));
            // Beat ids count from 0 inside the pack; the catalogue's own IDs come out as
            // PackFirstBeatId(name) plus this number.
            list.push_back({{"id", b}, {"name", "loop" + std::to_string(b)}, {"iconOn", "sprites/on.svg"},
                            {"iconOff", "sprites/off.svg"}, {"humanIdle", "sprites/idle.svg"},
                            {"humanInActive", "sprites/inactive.svg"}, {"animActive", "skeletons/dance.json"},
                            {"verses", {"music/loop" + std::to_string(b) + ".wav"}}, {"isVideo", b == beats - 1}});
        }
        Json performers = Json::array();
        for (int p = 0; p < 5; ++p)
            performers.push_back({{"name", "Human_" + std::to_string(p + 1)}, {"x", -400 + 200 * p}, {"y", 200}});
        const Json doc = {{"themes", {{{"name", name}, {"title", "Pack " + name}, {"background", "sprites/bg.svg"},
                                       {"loudspeaker", "sprites/loud.svg"}, {"performers", performers}, {"beats", list}}}}};
        kit::WriteFile(pack / "catalogue.json", doc.dump(2));
        return pack;
    }
    static Json Catalogue(const fs::path& pack) { return Json::parse(kit::ReadFile(pack / "catalogue.json")); }
    static void Save(const fs::path& pack, const Json& doc) { kit::WriteFile(pack / "catalogue.json", doc.dump(2)); }

    // Flattens the IDs in theme order, then beat order, so comparing two lists catches a changed
    // ID as well as a theme that moved, vanished or was added.
    static std::vector<int> Ids(const game::BeatCatalogueData& c) {
        std::vector<int> ids;
        for (size_t t = 0; t < c.listThemeBeats.size(); ++t)
            for (size_t b = 0; b < c.listThemeBeats[t].Beats.size(); ++b) ids.push_back(game::BeatId(c, int(t), int(b)));
        return ids;
    }
    static game::BeatCatalogueData BuiltIn() {
        // Nine beats, IDs 0 to 8. The stagetest:: prefix is needed because the fixture's own
        // Catalogue(path) hides the helper of that name.
        return stagetest::Catalogue({Theme("a", Beats("a", 3)), Theme("b", Beats("b", 2)), Theme("c", Beats("c", 4))}, 5);
    }
};

TEST_F(ContentPackTest, APacksThemeComesFourthAndItsBeatPlaysToTheSample) {
    const fs::path pack = WritePack("mine");
    game::BeatCatalogueData catalogue = BuiltIn();
    // Capturing starts before AddPacks so that its messages are recorded.
    engine::LogCapture log;
    game::AddPacks(catalogue);
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
    ASSERT_EQ(catalogue.listThemeBeats.size(), 4u);
    const game::ThemeBeat& theme = catalogue.listThemeBeats[3];
    EXPECT_EQ(theme.Title, "Pack mine");
    EXPECT_EQ(theme.Background, "packs/mine/sprites/bg.svg");
    const int first = game::PackFirstBeatId("mine");
    EXPECT_EQ(Ids(catalogue), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, first, first + 1}));
    // The rates cancel here: 44100 frames at 44100 Hz last one second, which is kRate frames in
    // the mixer.
    const int64_t frames = std::llround(double(kPackFrames) * kRate / kPackRate);
    EXPECT_EQ(theme.Beats[0].VerseLength(0), frames) << "the length from the header, at the mixer's rate";
    EXPECT_EQ(theme.Beats[0].Verses[0], nullptr) << "nothing decoded before its stage opens";

    Build(catalogue);
    std::vector<float> heard;
    int64_t firstHeard = -1;
    // The start is the first frame whose left sample is not exactly zero, so the output must be
    // fully silent until the loop enters. From there both channels are kept; `at` is the block's
    // first frame, which makes at + i an absolute position.
    audio.SetTap([&](const float* stereo, int n, int64_t at) {
        for (int i = 0; i < n; ++i) {
            if (firstHeard < 0 && stereo[2 * i] != 0) firstHeard = at + i;
            if (firstHeard >= 0) heard.insert(heard.end(), stereo + 2 * i, stereo + 2 * i + 2);
        }
    });
    // Themes count from 0, so 3 is the pack's theme, after the three built-in ones.
    beats->SetUp(3);
    std::string error;
    ASSERT_TRUE(beats->TakeClips(error)) << error;
    EXPECT_EQ(beats->PeriodFrames(), frames);
    Step(3);
    // Read right before the drop, as the origin for the expected start.
    const int64_t dropped = audio.Stats().framesRendered;
    DropNow(Tile(0), Human(0));
    // The first half second passes before the loop's tick; the second leaves enough sound, even
    // after the output latency, for the quarter second compared below.
    Seconds(0.5 + 0.5);
    // The tap holds references to heard and firstHeard, so it is removed before they go out of
    // scope.
    audio.SetTap({});
    // The loop sounds from its tick on, every sample as the file decodes (resampled once).
    const auto clip = engine::AudioClip::Load((pack / "music/loop0.wav").string());
    ASSERT_TRUE(clip);
    // Also catches total silence, where firstHeard is still -1.
    ASSERT_GT(firstHeard, dropped);
    EXPECT_EQ(firstHeard, dropped + kRate / 2 + audio.LatencyFrames()) << "half a second after the drop";
    ASSERT_GE(heard.size(), size_t(kRate / 4) * 2);
    // Exact equality, with no tolerance: a second resampling or a gain change would fail. ASSERT
    // stops at the first differing sample.
    for (size_t i = 0; i < size_t(kRate / 4) * 2; ++i) ASSERT_EQ(heard[i], clip->Samples()[i]) << "sample " << i / 2;
}

TEST_F(ContentPackTest, ABrokenPackIsLeftOutAndNoOtherBeatsIdMovesNorAnySavedLock) {
    WritePack("alpha");
    WritePack("omega", 3);
    game::BeatCatalogueData before = BuiltIn();
    game::AddPacks(before);
    const std::vector<int> ids = Ids(before);
    ASSERT_EQ(before.listThemeBeats.size(), 5u);
    // A new player's saved locks: the video beats of every theme, packs included.
    std::vector<int> locks;
    game::FillBeatsLock(before, locks);
    // One each from alpha and omega, whose last beats are videos.
    ASSERT_EQ(locks.size(), 2u);

    // Packs that sort between the good ones, each broken its own way.
    struct Broken {
        const char* name;
        // A std::function, since one of the cases captures the fixture.
        std::function<void(const fs::path&)> spoil;
        const char* named;  // in the messages
    };
    const Broken cases[] = {
        {"beta", [](const fs::path& p) { fs::remove(p / "music/loop1.wav"); }, "music/loop1.wav not found"},
        {"delta", [](const fs::path& p) { kit::WriteFile(p / "catalogue.json", "{\"themes\": [ nope"); }, "not valid JSON"},
        {"gamma", [](const fs::path& p) {
             Json doc = Catalogue(p);
             // One bad path in one beat is enough to drop the whole pack.
             doc["themes"][0]["beats"][0]["iconOn"] = "../../secret.svg";
             Save(p, doc);
         }, "climbs out"},
        {"kappa", [this](const fs::path& p) {
             // The catalogue's path looks ordinary here and the target exists, so only following
             // the link shows that it leaves the pack. The loop is removed first because
             // create_symlink fails on an existing name.
             kit::WriteFile(dir / "outside.wav", "elsewhere");
             fs::remove(p / "music/loop0.wav");
             fs::create_symlink(dir / "outside.wav", p / "music/loop0.wav");
         }, "leads out of its pack folder"},
        {"lambda", [](const fs::path& p) {
             Json doc = Catalogue(p);
             doc["themes"][0]["beats"][1]["verses"][0] = "/etc/hostname";
             Save(p, doc);
         }, "is absolute"},
        {"mu", [](const fs::path& p) { fs::remove(p / "catalogue.json"); }, "needs its own catalogue.json"},
        // Loops the stage's clock would run by: a second where the theme's beat is two, the first
        // kilobyte of a loop (its header intact), a header claiming 2 GB, a FLAC cut short.
        {"epsilon", [](const fs::path& p) {
             Json doc = Catalogue(p);
             // A beat at 30 bpm lasts 60 / 30 = 2 s; the 1.980 s in the message is 99 % of that,
             // and the loop lasts 1 s.
             doc["themes"][0]["bpm"] = 30;
             Save(p, doc);
         }, "lasts 1.000 s, shorter than a beat of the theme (1.980 s at 30 bpm)"},
        {"eta", [](const fs::path& p) {
             const std::string loop = kit::ReadFile(p / "music/loop0.wav");
             kit::WriteFile(p / "music/loop0.wav", loop.substr(0, 1024));
         }, "more than the file holds"},
        {"iota", [](const fs::path& p) {
             std::string loop = kit::ReadFile(p / "music/loop1.wav");
             const size_t data = loop.find("data");
             ASSERT_NE(data, std::string::npos);
             // The four bytes after the "data" tag are the chunk's size, low byte first: 00 00 00
             // 80 reads as 0x80000000, or 2147483648. The explicit length 4 is needed because the
             // literal starts with zero bytes.
             loop.replace(data + 4, 4, std::string("\x00\x00\x00\x80", 4));  // 2 GB of samples
             kit::WriteFile(p / "music/loop1.wav", loop);
         }, "its header claims 2147483648 bytes of samples"},
        {"theta", [](const fs::path& p) {
             std::vector<float> samples(size_t(kPackFrames) * 2 * 8, 0.1f);
             for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * float(std::sin(0.01 * double(i)));
             ASSERT_TRUE(audiotest::WriteSound((p / "music/long.flac").string(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kPackRate, 2, samples));
             const std::string flac = kit::ReadFile(p / "music/long.flac");
             // An eighth of the compressed bytes remains, while the header at the front still
             // states the full eight seconds.
             kit::WriteFile(p / "music/long.flac", flac.substr(0, flac.size() / 8));
             Json doc = Catalogue(p);
             doc["themes"][0]["beats"][0]["verses"][0] = "music/long.flac";
             Save(p, doc);
         }, "frames, more than the file holds"},
    };
    // Each pack is written whole before it is spoiled, so its single defect is the only reason to
    // refuse it.
    for (const Broken& c : cases) c.spoil(WritePack(c.name));

    game::BeatCatalogueData after = BuiltIn();
    engine::LogCapture log;
    game::AddPacks(after);
    EXPECT_EQ(Ids(after), ids) << "the good packs' beats keep their IDs";
    ASSERT_EQ(after.listThemeBeats.size(), 5u);
    EXPECT_EQ(after.listThemeBeats[3].Name, "alpha");
    EXPECT_EQ(after.listThemeBeats[4].Name, "omega");
    std::vector<int> lockedAfter;
    game::FillBeatsLock(after, lockedAfter);
    EXPECT_EQ(lockedAfter, locks) << "a saved lock still names the same beat";
    for (const Broken& c : cases) {
        bool leftOut = false, named = false;
        for (const auto& line : log.Lines()) {
            // The opening quote matters: without it "eta" would also match the lines about "beta"
            // and "theta". Name and reason are searched separately, so they may stand in different
            // lines.
            leftOut = leftOut || line.text.find("pack \"" + std::string(c.name) + "\"") != std::string::npos;
            named = named || line.text.find(c.named) != std::string::npos;
        }
        EXPECT_TRUE(leftOut) << c.name;
        EXPECT_TRUE(named) << c.name << ": " << c.named;
    }
}

TEST_F(ContentPackTest, PackIdRangesHangOnTheNameAloneAndStayApart) {
    std::vector<int> firsts;
    for (const char* name : {"alpha", "beta", "mine", "My Pack", "z"}) {
        const int first = game::PackFirstBeatId(name);
        EXPECT_EQ(first, game::PackFirstBeatId(name));
        EXPECT_GE(first, game::kPackIdFirst);
        // Added in 64 bits, so a range reaching past the largest int fails the check and does not
        // overflow.
        EXPECT_LE(int64_t(first) + game::kPackIdSpan, int64_t(std::numeric_limits<int>::max()));
        firsts.push_back(first);
    }
    std::sort(firsts.begin(), firsts.end());
    // Once sorted, neighbours at least one span apart mean that no two of these ranges overlap.
    for (size_t i = 1; i < firsts.size(); ++i) EXPECT_GE(firsts[i] - firsts[i - 1], game::kPackIdSpan);
}

}  // namespace
