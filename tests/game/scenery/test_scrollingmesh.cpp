// Scrolling a mesh's shared material with a target, and plane backgrounds on
// a mesh's own material instance.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "game/scenery/PlaneBackground.h"
#include "game/scenery/ScrollingMesh.h"
#include "game/services/GlobalController.h"
#include "tests/kit/Listed.h"

namespace {
using game::Direction;

// Checks two ways of changing a mesh's look: scrolling the texture offset of a material that
// several renderers share, and colouring one renderer through its own copy of that material. The
// fixture hands the same material to each renderer it makes, so a change to it shows on all of
// them until one gets its own. The scroller decides at its first step whether it follows a target,
// and reads the texture name and offset then, so references are assigned before that step and
// ratios overridden after it.
struct SceneryMeshTest : ::testing::Test {
    engine::Engine e;
    engine::Object& target = e.CreateObject("Target");
    std::shared_ptr<engine::Material> shared = std::make_shared<engine::Material>();
    void SetUp() override {
        engine::Services::ResetStatics();
        shared->SetTexture("_MainTex", "sprites/ground.svg");
        shared->SetTexture("_Detail", "sprites/noise.svg");
        shared->SetTextureOffset("_MainTex", {0.25f, 0});
    }
    engine::MeshRenderer& Renderer(const char* name) {
        auto& r = e.CreateObject(name).AddComponent<engine::MeshRenderer>();
        r.SharedMaterial = shared;
        return r;
    }
};

TEST_F(SceneryMeshTest, TheSharedMaterialScrollsWithTheTargetAlongItsAxis) {
    auto& ground = Renderer("Ground");
    auto& other = Renderer("Other");
    // The x scale stands where a background's rectangle width would: 540 / 1080 halves the ratio,
    // giving 2 * 0.5 / 5.625, about 0.178, for a view 5.625 units wide.
    ground.GetObject().SetLocalScale({540, 1, 1});
    auto& scroll = ground.GetObject().AddComponent<game::ScrollingMesh>();
    scroll.meshRenderer = &ground;
    scroll.target = &target;
    scroll.targetFollowRatio = 2;
    e.Step();
    EXPECT_EQ(scroll.TexName(), "_MainTex") << "the first texture of the material";
    EXPECT_EQ(scroll.TextureOffset(), engine::Vec2(0.25f, 0)) << "from the material's own offset";
    EXPECT_NEAR(scroll.moveRatio, 2 * (540.0f / 1080) / (10 * 1080.0f / 1920), 1e-6) << "the renderer's x scale";
    // With this ratio the 2 units moved along x add 0.1 to the 0.25 the material began with.
    scroll.moveRatio = 0.05f;
    target.SetLocalPosition({2, 5, 0});
    e.Step();
    EXPECT_NEAR(shared->GetTextureOffset("_MainTex").x, 0.35f, 1e-6) << "2 units right: 0.1 more; the y move scrolls nothing";
    EXPECT_EQ(shared->GetTextureOffset("_MainTex").y, 0);
    EXPECT_EQ(other.DrawnMaterial()->GetTextureOffset("_MainTex"), shared->GetTextureOffset("_MainTex")) << "shared: both scroll";

    auto& tall = Renderer("Tall");
    auto& vertical = tall.GetObject().AddComponent<game::ScrollingMesh>();
    vertical.meshRenderer = &tall;
    vertical.target = &target;
    vertical.scrollingDirection = Direction::Vertical;
    e.Step();
    vertical.moveRatio = 0.1f;
    // Both scrollers write to the same material, so the horizontal one is held still with a ratio
    // of 0 while the target moves 7 along x and 1 along y. The vertical one then adds 1 * 0.1 to
    // y.
    scroll.moveRatio = 0;
    target.SetLocalPosition({9, 6, 0});
    e.Step();
    EXPECT_NEAR(shared->GetTextureOffset("_MainTex").y, 0.1f, 1e-6) << "vertical: only y, along the texture's y";
}

TEST_F(SceneryMeshTest, WithoutATargetTheMaterialNeverChanges) {
    auto& ground = Renderer("Ground");
    auto& scroll = ground.GetObject().AddComponent<game::ScrollingMesh>();
    scroll.meshRenderer = &ground;
    e.Step();
    scroll.target = &target;  // too late: decided at start
    target.SetLocalPosition({4, 4, 0});
    e.StepFrames(5);
    EXPECT_FALSE(scroll.follow.isFollowingTarget);
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), engine::Vec2(0.25f, 0));
    // The material is not even fetched when there is no target at the start.
    EXPECT_EQ(scroll.MeshMat(), nullptr);
}

TEST_F(SceneryMeshTest, InspectShowsTheFollowValuesByTheirNamesInOrder) {
    auto& ground = Renderer("Ground");
    auto& scroll = ground.GetObject().AddComponent<game::ScrollingMesh>();
    scroll.meshRenderer = &ground;
    scroll.target = &target;
    scroll.scrollingDirection = Direction::Vertical;
    e.Step();
    scroll.moveRatio = 0.1f;
    target.SetLocalPosition({3, 2, 0});
    e.Step();
    const auto j = kit::Listed(scroll);
    EXPECT_EQ(kit::Names(j), (std::vector<std::string>{"meshRenderer", "scrollingDirection", "target", "targetFollowRatio",
                                               "lastTargetPos", "isFollowingTarget", "targetGap", "moveGap", "moveRatio",
                                               "texName", "textureOffset"}));
    EXPECT_EQ(j["meshRenderer"], "Ground");
    EXPECT_EQ(j["isFollowingTarget"], true);
    // The last position has already caught up with the target by the end of the step, while
    // targetGap keeps the movement that was just applied.
    EXPECT_EQ(j["lastTargetPos"], (std::vector<double>{3, 2, 0}));
    EXPECT_EQ(j["targetGap"], (std::vector<double>{3, 2, 0}));
    EXPECT_EQ(j["moveGap"][0], 0) << "vertical: the x move is not applied";
    EXPECT_NEAR(j["moveGap"][1].get<double>(), 0.2, 1e-6);
    EXPECT_EQ(j["texName"], "_MainTex");
}

TEST_F(SceneryMeshTest, APlaneBackgroundColoursItsOwnMaterialAndSetsTheSprite) {
    auto& plane = Renderer("Plane");
    auto& neighbour = Renderer("Neighbour");
    auto& backdrop = e.CreateObject("Backdrop").AddComponent<engine::SpriteRenderer>();
    backdrop.Sprite = "laid-out.svg";
    auto make = [&](std::vector<game::BackgroundColorSpritePair> pairs, bool autoStart) -> game::PlaneBackground& {
        engine::Object& o = e.CreateObject("Background");
        // The object is inactive while its fields are filled in, so the start code, which may pick
        // a pair at once, sees the finished setup when the object is activated and stepped.
        o.SetActive(false);
        auto& b = o.AddComponent<game::PlaneBackground>();
        b.colorSpritePairs = std::move(pairs);
        b.planeMesh = &plane;
        b.background = &backdrop;
        b.autoStart = autoStart;
        o.SetActive(true);
        e.Step();
        return b;
    };
    const engine::Color red{1, 0, 0, 1};
    // A single pair makes the pick certain, so the sprite and colour after ChangeColor can be
    // checked exactly.
    game::PlaneBackground& idle = make({{"sky.svg", red}}, false);
    EXPECT_EQ(game::PlaneBackground::Instance(), &idle);
    EXPECT_EQ(backdrop.Sprite, "laid-out.svg") << "autoStart off: the laid-out look";
    // The renderer's own material is made on the first colour change, not at start; until then it
    // draws the shared one.
    EXPECT_FALSE(plane.HasOwnMaterial());
    idle.ChangeColor();
    EXPECT_EQ(backdrop.Sprite, "sky.svg");
    EXPECT_EQ(plane.DrawnMaterial()->GetColor("_Color"), red);
    EXPECT_TRUE(plane.HasOwnMaterial());
    EXPECT_FALSE(shared->HasColor("_Color")) << "the shared material, and so the neighbour, keep theirs";
    EXPECT_EQ(neighbour.DrawnMaterial()->GetColor("_Color"), engine::Color::White());
    EXPECT_EQ(plane.DrawnMaterial()->GetTextureOffset("_MainTex"), engine::Vec2(0.25f, 0)) << "a copy of the shared one";

    // The earlier ChangeColor left sky.svg here, so the sprite is put back to make any change by
    // the empty list visible.
    backdrop.Sprite = "laid-out.svg";
    game::PlaneBackground& empty = make({}, true);
    empty.ChangeColor();
    EXPECT_EQ(backdrop.Sprite, "laid-out.svg") << "no pairs: nothing changes";

    // A fixed seed makes the picks repeatable. Thirty fair picks between two sprites would miss
    // one of them with a chance of about 1 in 500 million.
    engine::Rand().Reseed(2);
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        // Each round makes a new background, because the automatic pick happens once per start.
        make({{"a.svg", red}, {"b.svg", red}}, true);
        seen.insert(backdrop.Sprite);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a.svg", "b.svg"})) << "autoStart: a pick at every start";
}

}  // namespace
