// A small content folder for catalogue tests: a few sprites, a skeleton, clips
// of known lengths, and a valid catalogue over them that a test can spoil.
#pragma once
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace cataloguetest {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline void WriteClip(const fs::path& file, int frames) {
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << file;
    const std::vector<float> samples(size_t(frames), 0.25f);
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
}

// Clip lengths in samples: a 3-beat theme "one" (the middle beat with two verses) and a 2-beat theme "two".
inline constexpr int kLong = 4800, kShort = 3840;

// Switches the content folder to a fresh temporary one for the test's lifetime.
class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = engine::Resources::ContentRoot();
        for (const char* sprite : {"sprites/t/bg.svg", "sprites/t/loud.svg", "sprites/t/on.svg", "sprites/t/off.svg",
                                   "sprites/t/idle.svg", "sprites/t/inactive.svg", "sprites/t/other.svg"})
            kit::WriteFile(root / sprite, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
        const std::string loop = R"({"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]})";
        kit::WriteFile(root / "skeletons/t.json",
                       R"({"bones": [{"name": "root"}], "skins": {"default": {}, "one": {}, "two": {}},
                           "animations": {"Sound_1": {"bones": {"root": )" + loop + R"(}},
                                          "Sound_2": {"bones": {"root": )" + loop + R"(}}}})");
        WriteClip(root / "music/t/a_v1.wav", kLong);
        WriteClip(root / "music/t/b_v1.wav", kShort);
        WriteClip(root / "music/t/b_v2.wav", kLong);
        WriteClip(root / "music/t/c_v1.wav", kLong);
        WriteClip(root / "music/t/d_v1.wav", kLong);
        WriteClip(root / "music/t/e_v1.wav", kLong);
        ASSERT_TRUE(engine::Resources::SetContentRoot(root.string()));
    }
    void TearDown() override { engine::Resources::SetContentRoot(previousRoot); }

    static Json Beat(const std::string& name, std::vector<std::string> verses, bool video = false) {
        Json v = Json::array();
        for (const std::string& path : verses) v.push_back(path);
        return {{"name", name},
                {"iconOn", "sprites/t/on.svg"},
                {"iconOff", "sprites/t/off.svg"},
                {"humanIdle", "sprites/t/idle.svg"},
                {"humanInActive", "sprites/t/inactive.svg"},
                {"animActive", "skeletons/t.json"},
                {"verses", v},
                {"isVideo", video}};
    }
    static Json Theme(const std::string& name, Json beats, int performers = 5) {
        Json humans = Json::array();
        for (int p = 0; p < performers; ++p)
            humans.push_back({{"name", "Human_" + std::to_string(p + 1)}, {"x", -200 + 100 * p}, {"y", 250.5}, {"skin", name}});
        return {{"name", name},
                {"bpm", 120},
                {"background", "sprites/t/bg.svg"},
                {"loudspeaker", "sprites/t/loud.svg"},
                {"performers", humans},
                {"beats", std::move(beats)}};
    }
    // Theme "one": a, b (two verses, a video beat), c; theme "two": d, e (a video beat).
    static Json Good() {
        return {{"themes",
                 {Theme("one", {Beat("a", {"music/t/a_v1.wav"}), Beat("b", {"music/t/b_v1.wav", "music/t/b_v2.wav"}, true),
                                Beat("c", {"music/t/c_v1.wav"})}),
                  Theme("two", {Beat("d", {"music/t/d_v1.wav"}), Beat("e", {"music/t/e_v1.wav"}, true)})}}};
    }

    kit::QuietLog quiet;
    kit::TempDir root{"catalogue"};
    std::string previousRoot;
};

}  // namespace cataloguetest
