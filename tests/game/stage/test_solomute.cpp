// Solo and the player's own mutes on three performers, in the orders that
// matter, pressed on the real toggles: what the mixer plays (its plain sum of
// voices), the audio toggle, the performer's look and the headphone's picture
// agree after each order. Releasing a solo makes heard again only the loops it
// silenced; a performer the player muted stays muted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/SkeletonPlayer.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;
using game::HumanStatus;

constexpr const char* kLit = "sprites/ui/toggle_headphone_on.svg";
constexpr const char* kGrey = "sprites/ui/toggle_headphone_off.svg";

// A one-second verse held at `level` throughout: the mix's sum tells which loops are heard.
game::BeatItemData Level(const std::string& name, float level) {
    game::BeatItemData b = Beat(name, {kRate});
    b.Verses[0] = engine::AudioClip::FromSamples(name, 1, std::vector<float>(size_t(kRate), level));
    return b;
}

// Ops: m = the audio toggle, s = the headphone toggle, o = a tap on the performer (beat-off);
// each followed by A, B or C. `soloed`: whose headphone reads lit ('-': nobody's).
struct Case {
    const char* ops;
    const char* heard;
    char soloed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.ops << '"'; }

// Each order on a fresh stage and a fresh mixer (the mixer's clock never runs backwards).
class SoloMuteTest : public StageFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // Levels 1/8, 1/4, 1/2: the sum is exact in binary and names its performers.
        Build(Catalogue({Theme("a", {Level("a", 0.125f), Level("b", 0.25f), Level("c", 0.5f)})}));
        audio.SetRawTap([this](const float* s, int n, int64_t) {
            for (int i = 0; i < n; ++i) left.push_back(s[2 * i]);
        });
        beats->SetUp(0);
        Step();
        for (size_t i = 0; i < 3; ++i) DragOnto(Tile(i), Human(i));
        Seconds(1.0);
    }
    void TearDown() override {
        StageFixture::TearDown();
        audio.SetRawTap({});
    }

    // The performers the mix plays now, as letters: the median of the last 0.1 s
    // (a restart's 5 ms crossfade cannot move it) in eighths.
    std::string Heard() {
        const size_t n = std::min<size_t>(left.size(), kRate / 10);
        std::vector<float> last(left.end() - long(n), left.end());
        std::nth_element(last.begin(), last.begin() + long(n / 2), last.end());
        const int eighths = int(std::lround(last[n / 2] * 8));
        std::string s;
        for (int i = 0; i < 3; ++i)
            if (eighths & (1 << i)) s += char('A' + i);
        return s;
    }
    void Press(char op, size_t who) {
        HumanItem& h = Human(who);
        if (op == 'm') Tap(h.toggleAudio->GetObject());
        else if (op == 's') Tap(h.toggleHeadphone->GetObject());
        else if (op == 'o') Tap(h.GetObject());
        else FAIL() << "unknown op " << op;
    }

    std::vector<float> left;
};

TEST_P(SoloMuteTest, TheMixTheTogglesAndTheLooksAgree) {
    const Case& c = GetParam();
    const std::string ops = c.ops;
    for (size_t i = 0; i + 1 < ops.size(); i += 3) Press(ops[i], size_t(ops[i + 1] - 'A'));
    Seconds(1.0);  // past the next tick and any slide
    EXPECT_EQ(Heard(), c.heard);
    for (size_t i = 0; i < 3; ++i) {
        HumanItem& h = Human(i);
        const char name = char('A' + i);
        SCOPED_TRACE(std::string("performer ") + name);
        if (!h.beat) {
            EXPECT_EQ(h.Status(), HumanStatus::Base);
            EXPECT_FALSE(h.settingBar->ActiveSelf());
            continue;
        }
        const auto* picture = h.toggleHeadphone->GetObject().GetComponent<engine::Image>();
        EXPECT_EQ(picture->Sprite, c.soloed == name ? kLit : kGrey);
        const bool heard = std::string(c.heard).find(name) != std::string::npos;
        EXPECT_EQ(!h.beat->IsMuted(), heard);
        EXPECT_EQ(h.toggleAudio->IsOn(), heard) << "the audio toggle reads what is heard";
        EXPECT_EQ(h.Status(), heard ? HumanStatus::Active : HumanStatus::InActive);
        EXPECT_EQ(h.statusInActive->ActiveSelf(), !heard) << "the muted look";
        EXPECT_EQ(h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>()->GetAlpha(), heard ? 1.0f : 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SoloMuteTest, ::testing::Values(
    Case{"", "ABC", '-'},
    Case{"mA", "BC", '-'},
    Case{"sB", "B", 'B'},
    Case{"sB sB", "ABC", '-'},
    Case{"mA sB sB", "BC", '-'},  // the player's mute outlives the solo
    Case{"mA mA sB sB", "ABC", '-'},
    Case{"sB mA", "AB", 'B'},  // unmuted by the player during the solo
    Case{"sB mA sB", "ABC", '-'},
    Case{"sB mA mA sB", "BC", '-'},  // muted by the player during the solo: stays muted
    Case{"mA sA", "A", 'A'},  // a solo makes its own performer heard
    Case{"mA sA sA", "ABC", '-'},
    Case{"sB mB", "", 'B'},  // the soloist muted by the player
    Case{"sB mB sB", "AC", '-'},
    Case{"mC sA sB", "B", 'B'},  // the solo passes from A to B
    Case{"mC sA sB sB", "AB", '-'},
    Case{"sA sB sA", "B", 'B'},  // A's stale flag: its tap only clears it
    Case{"sA sB sA sA", "A", 'A'},
    Case{"sA oA", "BC", '-'},  // the soloist's beat taken off
    Case{"mB sA oA", "C", '-'}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char ch : std::string(info.param.ops))
            if (ch != ' ') name += ch;
        return name.empty() ? std::string("none") : name;
    });

}  // namespace
