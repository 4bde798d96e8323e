#include <gtest/gtest.h>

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
    mix.recording = {"Pop.flac", "flac", 340000, 96000};
    mix.beats = {{"pop", "beat", 0}, {"pop", "bass", 3}};
    game::StageAction drop{.kind = game::StageActionKind::Drop, .beatId = 1, .performer = 2};
    drop.at = {500, 8.25, 8.25, 8.25 - 1.0 / 60, 395200, 0};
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
    ASSERT_EQ(back.actions.size(), 3u);
    EXPECT_EQ(back.actions[0].beatId, 1);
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
        {"not json", "not JSON"},
        {"[]", "wants an object"},
        {with("\"quivmix\"", "\"other\""), "format"},
        {with("\"version\": 1", "\"version\": 7"), "newer than this Quiv reads"},
        {with("\"version\": 1", "\"version\": \"1\""), "version: wants a whole number"},
        {with("\"kind\": \"drop\"", "\"kind\": \"explode\""), "actions[0].kind"},
        {with("\"beat\": 1", "\"beat\": 9"), "actions[0].beat: is 9, outside 0..1"},
        {with("\"performer\": 2", "\"performer\": -1"), "actions[0].performer"},
        {with("\"on\": true", "\"on\": 1"), "actions[1].on: wants true or false"},
        {with("\"clip\": \"music/ui/click.wav\"", "\"clip\": \"../../etc/passwd\""), "sounds[0].clip"},
        {with("\"clip\": \"music/ui/click.wav\"", "\"clip\": \"/etc/passwd\""), "sounds[0].clip"},
        {with("\"format\": \"flac\"", "\"format\": \"mp3\""), "recording.format"},
        {with("\"frames\": 96000", "\"frames\": -5"), "recording.frames"},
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

TEST(MixFileTest, AGoneBeatIsNamed) {
    game::BeatCatalogueData cat;
    game::ThemeBeat pop;
    pop.Name = "pop";
    pop.Beats.resize(2);
    pop.Beats[0].Name = "beat";
    pop.Beats[1].Name = "bass";
    cat.listThemeBeats = {pop};
    std::string why;
    EXPECT_EQ(game::FindMixBeat(cat, {"pop", "bass", 7}, why), 1) << "found by name, whatever its old ID";
    EXPECT_FALSE(game::FindMixBeat(cat, {"pop", "flute", 1}, why));
    EXPECT_NE(why.find("no beat \"flute\""), std::string::npos) << why;
    EXPECT_FALSE(game::FindMixBeat(cat, {"jazz", "bass", 1}, why));
    EXPECT_NE(why.find("no theme \"jazz\""), std::string::npos) << why;
}

}  // namespace
