#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/takes/MixFile.h"

namespace {

game::MixFile Sample() {
    game::MixFile mix;
    mix.themeName = "pop";
    mix.themeTitle = "Pop";
    mix.catalogueThemes = 3;
    mix.catalogueBeats = 42;
    mix.latencyFrames = 1792;
    mix.setUp = {420, 7.0, 7.0, 7.0 - 1.0 / 60, 336000, 0};
    mix.recording = {"Pop.flac", "flac", 340000, 96000, 6.5, 1};
    mix.beats = {{"pop", "beat", 0}, {"pop", "bass", 3}};
    game::StageAction drop{.kind = game::StageActionKind::Drop, .beatId = 1, .performer = 2};
    drop.at = {500, 8.25, 8.25, 8.25 - 1.0 / 60, 395200, 0};
    drop.at.applied = 396032;  // a device's block after the frame
    game::StageAction mute{.kind = game::StageActionKind::Mute, .performer = 2, .on = true};
    mute.at = {600, 10.0, 10.0, 10.0 - 1.0 / 60, 479200, 3};
    game::StageAction reset{.kind = game::StageActionKind::Reset};
    reset.at = {700, 11.5, 11.5, 11.5 - 1.0 / 60, 551200, 5};
    mix.actions = {drop, mute, reset};
    mix.sounds = {{"music/ui/click.wav", 1, 1, 2, reset.at}};
    return mix;
}

TEST(MixFileTest, WhatIsWrittenReadsBackTheSame) {
    const game::MixFile mix = Sample();
    game::MixFile back;
    std::string error;
    ASSERT_TRUE(game::ParseMixFile(game::MixFileText(mix), "t.quivmix", back, error)) << error;
    EXPECT_EQ(back.themeName, "pop");
    EXPECT_EQ(back.latencyFrames, 1792);
    EXPECT_EQ(back.recording.firstSample, 340000);
    EXPECT_EQ(back.recording.clockTick, 6.5);
    EXPECT_EQ(back.recording.clockVerse, 1);
    ASSERT_EQ(back.actions.size(), 3u);
    EXPECT_EQ(back.actions[0].beatId, 1);
    EXPECT_EQ(back.actions[0].at.applied, 396032);
    EXPECT_EQ(back.actions[1].at.applied, -1) << "none written, none read";
    EXPECT_EQ(back.actions[1].on, true);
    EXPECT_EQ(back.actions[2].kind, game::StageActionKind::Reset);
    EXPECT_EQ(back.actions[0].at.previous, mix.actions[0].at.previous) << "times survive to the last bit";
    EXPECT_EQ(back.sounds[0].clip, "music/ui/click.wav");
    EXPECT_EQ(game::MixFileText(back), game::MixFileText(mix));
}

// A mix file is outside input: every problem names the file and the member.
TEST(MixFileTest, DamagedFilesAreRefusedSayingWhereAndWhat) {
    const std::string good = game::MixFileText(Sample());
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    struct Case { std::string text; const char* says; } cases[] = {
        {"not json", "not valid JSON"},
        {"[]", "wants an object"},
        {with("\"quivmix\"", "\"other\""), "format"},
        {with("\"version\": 2", "\"version\": 7"), "newer than this Quiv reads"},
        {with("\"version\": 2", "\"version\": \"2\""), "version: wants a whole number"},
        {with("\"version\": 2", "\"version\": 0"), "version: is 0, outside 1.."},
        {with("\"kind\": \"drop\"", "\"kind\": \"explode\""), "actions[0].kind"},
        {with("\"beat\": 1", "\"beat\": 9"), "actions[0].beat: is 9, outside 0..1"},
        {with("\"performer\": 2", "\"performer\": -1"), "actions[0].performer"},
        {with("\"on\": true", "\"on\": 1"), "actions[1].on: wants true or false"},
        {with("\"clip\": \"music/ui/click.wav\"", "\"clip\": \"../../etc/passwd\""), "sounds[0].clip"},
        {with("\"clip\": \"music/ui/click.wav\"", "\"clip\": \"/etc/passwd\""), "sounds[0].clip"},
        {with("\"format\": \"flac\"", "\"format\": \"mp3\""), "recording.format"},
        {with("\"frames\": 96000", "\"frames\": -5"), "recording.frames"},
        {with("\"verse\": 1", "\"verse\": -1"), "recording.clock.verse"},
        {with("\"applied\": 396032", "\"applied\": -2"), "actions[0].at.applied: is -2"},
        {with("\"tick\": 6.5", "\"tick\": \"soon\""), "recording.clock.tick: wants a number"},
        {with("\"unscaled\": 10.0,\n    \"previous\": 9.983333333333333", "\"unscaled\": 1.0,\n    \"previous\": 0.5"), "before"},
        {with("\"latencyFrames\": 1792", "\"latency\": 1792"), "clock.latencyFrames: is missing"},
    };
    for (const auto& c : cases) {
        game::MixFile mix;
        std::string error;
        EXPECT_FALSE(game::ParseMixFile(c.text, "take.quivmix", mix, error)) << c.says;
        EXPECT_EQ(error.rfind("take.quivmix: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// What no take can hold is refused naming the member: numbers beyond a double, moments far past the
// take, a take of a week, more actions than a take of its length, or in one frame, could hold.
// (Each made the render run for hours or abort.)
TEST(MixFileTest, WhatNoRealTakeHoldsIsRefusedNamingTheMember) {
    const game::MixFile sample = Sample();
    auto edited = [&](auto change) {
        game::MixFile m = sample;
        change(m);
        return game::MixFileText(m);
    };
    auto many = [&](size_t count, double apart) {
        return edited([&](game::MixFile& m) {
            m.recording.frames = int64_t(48000 * 4 * 3600 - 340000);  // four hours
            const game::StageAction reset = m.actions.back();
            m.actions.clear();
            for (size_t i = 0; i < count; ++i) {
                game::StageAction a = reset;
                a.at.unscaled = a.at.time = 7.0 + double(i) * apart;
                a.at.previous = a.at.unscaled - 1.0 / 60;
                a.at.frame = 420 + int64_t(std::llround(double(i) * apart * 60));
                m.actions.push_back(a);
            }
        });
    };
    std::string overflow = game::MixFileText(sample);
    overflow.replace(overflow.find("\"time\": 8.25"), 13, "\"time\": 1e999");
    struct Case { std::string text; const char* says; } cases[] = {
        {overflow, "not valid JSON at actions[0].at.time: number overflow"},
        {"{\"format\": \"quivmix\", \"version\": -1e999}", "not valid JSON at version"},
        {"{\"beats\": [1, 2, [3, 99999999999999999999999e99999]]}", "not valid JSON at beats[2][1]"},
        {edited([](game::MixFile& m) { m.actions[2].at.unscaled = m.actions[2].at.time = 3600.0 * 24 * 365; }),
         "actions[2].at.unscaled: is 31536000.0 s, after the take's end (9.1 s)"},
        {edited([](game::MixFile& m) { m.sounds[0].at.sample = 48000 * 3600; }), "sounds[0].at.sample: is 172800000, after the take's last sample"},
        {edited([](game::MixFile& m) { m.recording.frames = int64_t(48000) * 3600 * 24 * 7; }), "recording.frames: is 29030400000, outside"},
        {edited([](game::MixFile& m) { m.recording.firstSample = int64_t(48000) * 3600 * 30; }), "recording.firstSample: the take ends 30.0 h into the run"},
        {edited([](game::MixFile& m) { m.setUp.unscaled = m.setUp.time = 3600; m.setUp.previous = 3599; }), "setUp.unscaled: is 3600.0 s, after the take's end"},
        {many(300000, 0.01), "actions: 300000 actions in a take of"},
        {many(5000, 0), "actions[64]: is the 65th in frame 420"},
    };
    for (const auto& c : cases) {
        game::MixFile mix;
        std::string error;
        EXPECT_FALSE(game::ParseMixFile(c.text, "take.quivmix", mix, error)) << c.says;
        EXPECT_EQ(error.rfind("take.quivmix: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The bounds leave room for what real takes hold: an action a frame for a minute, one a tick late.
    for (const auto& text : {many(3600, 1.0 / 60), edited([](game::MixFile& m) { m.actions[2].at.unscaled += 5; })}) {
        game::MixFile mix;
        std::string error;
        EXPECT_TRUE(game::ParseMixFile(text, "take.quivmix", mix, error)) << error;
    }
}

// A pop theme whose beats' own IDs are not their places, as in the shipped catalogue
// (a beat added later took a new ID): place 2 holds ID 42, place 3 ID 2, place 4 ID 3.
game::BeatCatalogueData Shuffled() {
    game::BeatCatalogueData cat;
    game::ThemeBeat pop;
    pop.Name = "pop";
    const std::pair<const char*, int> beats[] = {{"beat", 0}, {"hats", 1}, {"piano", 42}, {"marimba", 2}, {"choir", 3}};
    for (const auto& [name, id] : beats) {
        game::BeatItemData b;
        b.Name = name;
        b.ID = id;
        pop.Beats.push_back(b);
    }
    game::ThemeBeat rock;
    rock.Name = "rock";
    rock.Beats.resize(2);
    rock.Beats[0].Name = "kick";  // no ID of its own: known by its place, 5
    rock.Beats[1].Name = "bass";
    cat.listThemeBeats = {pop, rock};
    return cat;
}

// A mix names each beat it drops by that beat's own ID, theme and name, and the reader finds the same
// beat again. (Mixes used to list ID 3 under the name at place 3, "marimba".)
TEST(MixFileTest, ABeatIsNamedByItsOwnIdThemeAndName) {
    const game::BeatCatalogueData cat = Shuffled();
    struct Case { int id; const char* theme; const char* name; } cases[] = {
        {3, "pop", "choir"}, {2, "pop", "marimba"}, {42, "pop", "piano"}, {0, "pop", "beat"}, {6, "rock", "bass"},
    };
    for (const auto& c : cases) {
        game::StageSession session;
        session.themeIndex = 0;
        session.actions.push_back({.kind = game::StageActionKind::Drop, .beatId = c.id, .performer = 1});
        game::MixFile mix;
        std::string error;
        ASSERT_TRUE(game::ParseMixFile(game::MixFileText(game::MakeMixFile(session, cat.listThemeBeats)), "m", mix, error)) << error;
        EXPECT_EQ(mix.version, 2);
        ASSERT_EQ(mix.beats.size(), 1u) << c.id;
        EXPECT_EQ(mix.beats[0].theme, c.theme) << c.id;
        EXPECT_EQ(mix.beats[0].name, c.name) << c.id;
        EXPECT_EQ(mix.beats[0].id, c.id);
        std::string why;
        EXPECT_EQ(game::FindMixBeat(cat, mix.beats[0], mix.version, why), c.id) << c.name << ": " << why;
    }
    // An ID no beat has: the drop is left out.
    game::StageSession session;
    session.actions.push_back({.kind = game::StageActionKind::Drop, .beatId = 77, .performer = 0});
    const game::MixFile none = game::MakeMixFile(session, cat.listThemeBeats);
    EXPECT_TRUE(none.beats.empty());
    EXPECT_TRUE(none.actions.empty());
}

// Version 1 listed a beat under the theme and name of the beat at *place* ID: it is read by its ID, as
// the stage played it, so its takes render as they always did, and still do once the catalogue grows.
// Version 2 finds a beat by theme and name (by its ID among beats of one name). What is gone is named.
TEST(MixFileTest, EachVersionFindsItsBeatsByTheRuleItWasWrittenWith) {
    game::BeatCatalogueData grown = Shuffled();
    game::BeatItemData added;
    added.Name = "shaker";
    added.ID = 43;
    grown.listThemeBeats[0].Beats.insert(grown.listThemeBeats[0].Beats.begin() + 1, added);  // every place after it moves
    game::BeatCatalogueData twice = Shuffled();
    twice.listThemeBeats[0].Beats[1].Name = "beat";  // two beats named "beat": IDs 0 and 1
    game::BeatCatalogueData leftOut = Shuffled();
    leftOut.listThemeBeats[0].Beats[4].LeftOut = true;
    struct Case {
        const char* what;
        const game::BeatCatalogueData* cat;
        int version;
        game::MixBeat beat;
        int id;            // -1: gone
        const char* says;  // in the reason, when gone
    };
    const game::BeatCatalogueData cat = Shuffled();
    const Case cases[] = {
        {"v1: ID 3 listed as place 3's marimba", &cat, 1, {"pop", "marimba", 3}, 3, ""},
        {"v1: the same once a beat came in front", &grown, 1, {"pop", "marimba", 3}, 3, ""},
        {"v1: a beat known by its place", &cat, 1, {"rock", "kick", 5}, 5, ""},
        {"v1: an ID no beat has now", &cat, 1, {"pop", "choir", 9}, -1, "no beat of ID 9"},
        {"v1: a beat left out of the catalogue", &leftOut, 1, {"pop", "marimba", 3}, -1, "no beat of ID 3"},
        {"v2: by theme and name", &grown, 2, {"pop", "choir", 3}, 3, ""},
        {"v2: its old place-ID moved", &grown, 2, {"rock", "bass", 6}, 7, ""},
        {"v2: of two of one name, the one with its ID", &twice, 2, {"pop", "beat", 1}, 1, ""},
        {"v2: a name the theme no longer has", &cat, 2, {"pop", "flute", 1}, -1, "no beat \"flute\""},
        {"v2: a theme the catalogue no longer has", &cat, 2, {"jazz", "bass", 1}, -1, "no theme \"jazz\""},
        {"v2: a beat left out of the catalogue", &leftOut, 2, {"pop", "choir", 3}, -1, "no beat \"choir\""},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto id = game::FindMixBeat(*c.cat, c.beat, c.version, why);
        EXPECT_EQ(id.value_or(-1), c.id) << c.what;
        if (c.id < 0) EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
    EXPECT_EQ(game::MixBeatName({"pop", "marimba", 3}, 1), "beat ID 3 (listed as \"marimba\" of theme \"pop\")");
    EXPECT_EQ(game::MixBeatName({"pop", "choir", 3}, 2), "beat \"choir\" of theme \"pop\"");
}

}  // namespace
