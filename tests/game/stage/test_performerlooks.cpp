// Each beat's own performer, with the shipped performer skeletons and stills:
// the beats of one figure on a stage each wear a look of their own (skin
// tone, hair), dancing and in the stills, and the same figure differs from
// theme to theme.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/SkeletonLoader.h"
#include "engine/ui/SkeletonPlayer.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;

// What a skeleton shows, slot by slot: each attachment's colour and outline.
std::string Figure(HumanItem& h) {
    // The active object may have no skeleton graphic, or one without a skeleton; both give an
    // empty string. Several such performers would then count as one figure in a set, and the count
    // of four would fail.
    auto* graphic = h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>();
    const engine::Skeleton* skeleton = graphic ? graphic->GetSkeleton() : nullptr;
    if (!skeleton) return {};
    std::string s;
    for (int i = 0; i < int(skeleton->Slots().size()); ++i) {
        const engine::Attachment* a = skeleton->AttachmentOf(i);
        if (!a) continue;
        // A slot 3 coloured (1, 0.5, 0) with a vertex list of length 8 adds "3:255,127,0/8;". Only
        // the length of the outline is kept, so figures differing just in where their points lie
        // read the same. The slot number keeps equal attachments in different slots apart.
        s += std::to_string(i) + ":" + std::to_string(int(a->Color.r * 255)) + "," + std::to_string(int(a->Color.g * 255)) +
             "," + std::to_string(int(a->Color.b * 255)) + "/" + std::to_string(a->Vertices.size()) + ";";
    }
    return s;
}

class PerformerLooksTest : public StageFixture {
protected:
    void SetUp() override {
        // This override hides the fixture's own SetUp, so it has to be called by hand.
        StageFixture::SetUp();
        drums = engine::LoadSkeleton("skeletons/drums.json");
        ASSERT_TRUE(drums);
    }
    // Every drummer gets the same skeleton and the same two stills, so any difference seen on
    // stage comes from the look and not from the beat's data.
    game::BeatItemData Drum(const std::string& name) {
        game::BeatItemData b = Beat(name, {kRate});
        b.animActive = drums;
        b.imgHumanIdle = "sprites/performer/idle_drums.svg";
        b.imgHumanInActive = "sprites/performer/inactive_drums.svg";
        return b;
    }
    std::shared_ptr<const engine::SkeletonData> drums;
};

TEST_F(PerformerLooksTest, NoTwoDrummersOnAStageLookAlikeAndThemesDiffer) {
    auto cat = Catalogue({Theme("pop", {Drum("kick"), Beat("other", {kRate}), Drum("hats"), Drum("claps"), Drum("shaker")}),
                          Theme("electro", {Drum("kick")})},
                         4);
    // The skin name picks the theme's folder of stills: with "pop" and look 2, idle_drums.svg
    // becomes pop/idle_drums_2.svg.
    for (auto& h : cat.listThemeHumans[0].Humans) h.Skin = "pop";
    for (auto& h : cat.listThemeHumans[1].Humans) h.Skin = "electro";
    Build(cat);
    beats->SetUp(0);
    Step();
    // Tile 1 holds the beat that is no drummer. Leaving it out makes the expected looks 1, 2, 3,
    // 4, where counting every beat would give 1, 3, 4, 5.
    const size_t drumTiles[] = {0, 2, 3, 4};
    std::set<std::string> figures, stills, muted;
    std::string popKick;
    for (size_t i = 0; i < 4; ++i) {
        HumanItem& h = Human(i);
        DropNow(Tile(drumTiles[i]), h);
        EXPECT_EQ(h.Look(), int(i) + 1) << "the beat's place among the theme's drummers (the other beat not counted)";
        figures.insert(Figure(h));
        stills.insert(h.statusIdle->GetComponent<engine::Image>()->Sprite);
        muted.insert(h.statusInActive->GetComponent<engine::Image>()->Sprite);
        // Kept as text because the stage is set up again for the other theme before the two are
        // compared.
        if (i == 0) popKick = Figure(h);
    }
    // A set drops repeats, so a size of four means that no two of them are equal.
    EXPECT_EQ(figures.size(), 4u) << "four drummers, four figures";
    EXPECT_EQ(stills.size(), 4u);
    EXPECT_EQ(muted.size(), 4u);
    EXPECT_EQ(Human(1).statusIdle->GetComponent<engine::Image>()->Sprite, "sprites/performer/pop/idle_drums_2.svg");
    EXPECT_EQ(Human(1).statusInActive->GetComponent<engine::Image>()->Sprite, "sprites/performer/pop/inactive_drums_2.svg");

    // The first drummer of another theme: the same look number, another figure and other stills.
    beats->StopAll();
    Step();
    beats->SetUp(1);
    Step();
    // After the second SetUp, tile 0 is the electro kick. It is again the first drummer of its
    // theme, so only the skin can make the figure and still differ from the pop kick's.
    DropNow(Tile(0), Human(0));
    EXPECT_EQ(Human(0).Look(), 1);
    EXPECT_NE(Figure(Human(0)), popKick);
    EXPECT_EQ(Human(0).statusIdle->GetComponent<engine::Image>()->Sprite, "sprites/performer/electro/idle_drums_1.svg");
}

TEST_F(PerformerLooksTest, AFigureWithoutLooksOrAThemeWithoutStillsKeepsItsOwn) {
    Build(Catalogue({Theme("plain", Beats("b", 2))}));
    beats->SetUp(0);
    Step();
    // Capturing starts after the stage is up, so only messages from the drop and later are
    // counted.
    engine::LogCapture log;
    DropNow(Tile(1), Human(0));
    // The look is still numbered, 2 for the second beat, but with no matching still the beat's own
    // picture b1 stays.
    EXPECT_EQ(Human(0).Look(), 2);
    EXPECT_EQ(Human(0).statusIdle->GetComponent<engine::Image>()->Sprite, "sprites/t/idle_b1.svg");
    EXPECT_EQ(log.Count("no skin"), 0u) << "a skeleton without look skins is worn as it is, quietly";
}

}  // namespace
