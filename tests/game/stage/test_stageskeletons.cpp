// A theme's performer skeletons are decoded when its stage opens and let go when it closes: the
// catalogue holds their paths alone, so many themes (a hundred from packs) cost no skeleton data
// until one is played.
#include <gtest/gtest.h>

#include "engine/ui/SkeletonPlayer.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;

class StageSkeletonsTest : public StageFixture {
protected:
    // A beat whose performer is a skeleton file, not yet decoded (as the catalogue leaves it).
    static game::BeatItemData FromFile(const std::string& name, const std::string& skeleton) {
        game::BeatItemData b = Beat(name, {kRate});
        b.animActive.reset();
        b.animActivePath = skeleton;
        return b;
    }
};

TEST_F(StageSkeletonsTest, AThemesSkeletonsAreDecodedForItsStageAndGoWithIt) {
    Build(Catalogue({Theme("one", {FromFile("a", "skeletons/drums.json"), FromFile("b", "skeletons/bass.json")}),
                     Theme("two", {FromFile("c", "skeletons/melody.json")})}));
    auto decoded = [&](int theme) {
        int n = 0;
        for (const auto& b : beats->listThemeBeats[size_t(theme)].Beats) n += b.animActive ? 1 : 0;
        return n;
    };
    EXPECT_EQ(decoded(0) + decoded(1), 0) << "nothing decoded before a stage opens";

    beats->SetUp(0);
    Step();
    EXPECT_EQ(decoded(0), 2);
    EXPECT_EQ(decoded(1), 0) << "another theme's stay paths";
    ASSERT_EQ(Tiles().size(), 2u);
    EXPECT_NE(Tiles()[0]->Data().animActive, nullptr) << "the tiles get them for their performers";
    EXPECT_NE(Tiles()[0]->Data().animActive->FindAnimation("Sound_1"), nullptr);
    const std::weak_ptr<const engine::SkeletonData> drums = beats->listThemeBeats[0].Beats[0].animActive;

    beats->StopAll();
    Step();
    EXPECT_EQ(decoded(0), 0);
    EXPECT_TRUE(drums.expired()) << "the stage's skeleton data is let go with it";

    beats->SetUp(0);  // and decoded again when the stage opens again
    Step();
    EXPECT_EQ(decoded(0), 2);
}

}  // namespace
