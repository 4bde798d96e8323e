// The shop in the menu layout: what each card offers, buying, videos, equipping
// (seen on the preview and on the stage's performers), and the rebuild on every opening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/SkeletonPlayer.h"
#include "game/layout/ItemContent.h"
#include "game/ui/OutfitPreview.h"
#include "game/ui/Shop.h"
#include "tests/game/ui/MenuFixture.h"
#include "tests/kit/TempDir.h"

namespace {
using game::ShopItem;
using menutest::Item;
using menutest::Items;
using U = game::UnlockConditions;

// Each test sets up data first, then calls Launch and Open, because a card's offer is worked out
// from the saved game when the shop opens. Changing coins or level afterwards leaves the cards
// stale until the shop is closed and opened again, which some tests rely on.
class ShopTest : public menutest::MenuFixture {
protected:
    // The key has to be in the prefs before Launch, and each test calls Launch itself, so here is
    // early enough.
    void SetUp() override {
        MenuFixture::SetUp();
        engine::Prefs().SetInt("RewardDay", 0);  // no daily bonus over the home screen
    }
    game::Shop& Panel() { return Get<game::Shop>("Shop"); }
    void Open() {
        Press("Home/Shop");
        Step(2);
    }
    // Tab 0 holds the headsets and tab 1 the outfits, so Card(1, 2) gives
    // "Shop/Box/Page_1/List/Viewport/Content/Card_2". Callers append a control's name, such as
    // "/Purchase", to press that control instead of the card.
    static std::string Card(int tab, int id) {
        return "Shop/Box/Page_" + std::to_string(tab) + "/List/Viewport/Content/Card_" + std::to_string(id);
    }
    // Looked up by path on each call. Opening the shop replaces the cards, so don't hold the
    // returned reference across a reopening.
    ShopItem& Skin(int id) { return Get<ShopItem>(Card(1, id)); }
    ShopItem& Headset(int id) { return Get<ShopItem>(Card(0, id)); }
    // Knows two positions only: ids 0 to 2 put the list at its start, higher ids at its end. The
    // shop must be open, as the panel's own scroll list is moved.
    void ShowCard(int tab, int id) {  // scrolls the list so the card is on screen
        auto& list = *Panel().scrolls[size_t(tab)];
        list.SetHorizontalNormalizedPosition(id < 3 ? 0.0f : 1.0f);
        Step();
    }
};

// The same seven outfits are read twice: first with 99 coins at level 3, then with 100 coins at
// level 8, so that the coin and level limits are each seen from both sides.
TEST_F(ShopTest, EachCardOffersWhatItsConditionAndTheSavedGameAllow) {
    Launch();
    auto& data = Data().Data;
    data.Coin = 99;
    data.LevelIndex = 3;
    // One unit towards outfit 3 before the shop opens: its videos go from 3 to 2 and its price to
    // 2 x 50 = 100, which 99 coins miss by one.
    game::AssetController::Instance()->UpdateSkinItemUC(3, 1, true);
    Open();
    // The price and its alpha are checked even where the buy button is hidden: outfit 5 shows no
    // button at level 3, yet its 800 is already dimmed to 0.25.
    struct Case {
        int id;
        bool buy, video;
        std::string videos, price;
        float buyAlpha;
        bool note, use, selected;
    } cases[] = {
        {0, false, false, "", "0", 1.0f, false, false, true},     // free and worn
        {1, true, false, "", "300", 0.25f, false, false, false},  // coins: dimmed while short
        {2, false, true, "3", "3", 1.0f, false, false, false},    // videos only: the "price" is the total
        {3, true, true, "2", "100", 0.25f, false, false, false},  // either: two units left at 50
        {4, false, false, "", "5", 1.0f, true, false, false},     // level 5
        {5, false, false, "", "800", 0.25f, true, false, false},  // coins, from level 8
        {6, false, false, "", "1", 1.0f, false, false, false},    // coming soon
    };
    for (const auto& c : cases) {
        auto& card = Skin(c.id);
        SCOPED_TRACE("skin " + std::to_string(c.id));
        EXPECT_EQ(card.btnPurchase->ActiveSelf(), c.buy);
        EXPECT_EQ(card.btnWatchAds->ActiveSelf(), c.video);
        // With no videos expected, only the label's being hidden matters, so its leftover text is
        // not compared.
        if (!c.videos.empty()) {
            EXPECT_EQ(card.txtUC->Text, c.videos);
        }
        EXPECT_EQ(card.txtUC->GetObject().ActiveSelf(), !c.videos.empty());
        EXPECT_EQ(card.txtCost->Text, c.price);
        EXPECT_FLOAT_EQ(card.btnPurchaseCanvasGroup->Alpha, c.buyAlpha);
        // Dimming and refusing input go together: a price at 0.25 can't be pressed, one at 1.0
        // can.
        EXPECT_EQ(card.btnPurchaseCanvasGroup->TakesInput(), c.buyAlpha == 1.0f);
        EXPECT_EQ(card.txtUnlockAtLevel->GetObject().ActiveSelf(), c.note);
        EXPECT_EQ(card.btnUse->ActiveSelf(), c.use);
        EXPECT_EQ(card.select->ActiveSelf(), c.selected);
    }
    EXPECT_EQ(Skin(5).txtUnlockAtLevel->Text, "UNLOCK AT\n<size=60>Lv.8</size>");

    // Closing and reopening makes the cards read the new numbers. Having exactly the price is
    // enough, and outfit 5 loses its level note but still costs 800, more than the 100 held.
    Press("Shop/Box/Close");
    data.Coin = 100;
    data.LevelIndex = 8;
    Open();
    EXPECT_FLOAT_EQ(Skin(3).btnPurchaseCanvasGroup->Alpha, 1.0f) << "100 coins pay the 100";
    EXPECT_TRUE(Skin(4).IsActiveAndEnabled());
    EXPECT_TRUE(Skin(4).btnUse->ActiveSelf()) << "level 8 reached level 5: unlocked";
    EXPECT_FALSE(Skin(5).txtUnlockAtLevel->GetObject().ActiveSelf());
    EXPECT_TRUE(Skin(5).btnPurchase->ActiveSelf()) << "the level is reached: the coins decide";
}

TEST_F(ShopTest, BuyingWithCoinsCountsTheLabelDownAndUnlocksEquipsAndOwnsTheItem) {
    // A price of 500 against 600 coins leaves 100, far enough from the start for the label to be
    // caught between the two. The content must be changed before Launch takes it.
    auto content = Items();
    content.Skins[1] = Item(U::Coin, 0, 500);
    content.Skins[1]->ID = 1;
    Launch(content);
    Data().Data.Coin = 600;
    Open();
    EXPECT_EQ(Skin(1).txtCost->Text, "500");
    Press(Card(1, 1) + "/Purchase");
    const auto& data = Data().Data;
    // The saved coins drop at once; only the label takes time, so it is read again halfway and
    // after 1.1 seconds in total.
    EXPECT_EQ(data.Coin, 100);
    EXPECT_EQ(data.SkinID, 1);
    // Exactly one entry: buying and equipping together must not list the outfit twice.
    EXPECT_EQ(std::count(data.SkinIDs.begin(), data.SkinIDs.end(), 1), 1);
    EXPECT_EQ(data.SkinUnlockProgress[1], 500);
    EXPECT_TRUE(Skin(1).select->ActiveSelf());
    EXPECT_FALSE(Skin(0).select->ActiveSelf()) << "the worn mark moved";
    EXPECT_TRUE(Skin(0).btnUse->ActiveSelf());
    EXPECT_TRUE(Panel().eConfetti->IsPlaying());
    Seconds(0.5);
    const int midway = std::stoi(Panel().txtCoin->Text);
    EXPECT_LT(midway, 600);
    EXPECT_GT(midway, 100);
    Seconds(0.6);
    EXPECT_EQ(Panel().txtCoin->Text, "100");
    EXPECT_NE(engine::Prefs().GetString("com.quiv.game.gamedata").find("\"Coin\":100"), std::string::npos);
}

// The card is set up with 500 coins, so its price of 300 looks payable. Calling OnPurchase
// directly shows that the purchase checks the current coins again and doesn't rely on how the card
// looks.
TEST_F(ShopTest, ABuyWithTooFewCoinsOnAStaleCardSaysSoAndChangesNothing) {
    Launch();
    Data().Data.Coin = 500;
    Open();
    Data().Data.Coin = 10;  // spent elsewhere since the card was set up
    engine::LogCapture log;
    Skin(1).OnPurchase();
    EXPECT_TRUE(log.Contains("Not enough coin"));
    EXPECT_EQ(Data().Data.Coin, 10);
    EXPECT_FALSE(game::AssetController::Instance()->SkinItems[1]->IsUnlocked());
    EXPECT_EQ(Data().Data.SkinID, 0);
}

TEST_F(ShopTest, TheThirdOfThreeVideosEquipsAndOwnsTheItemAndLeavesItsProgressAtFour) {
    Launch();
    Open();
    ShowCard(1, 2);
    // Each press adds a request to the mediation's list, and invoking its callback plays the part
    // of a video watched to the end. The label goes 3, 2, 1, and the third callback equips the
    // outfit, so the label is not read after that one.
    for (int v = 1; v <= 3; ++v) {
        Press(Card(1, 2) + "/WatchAds");
        ASSERT_EQ(mediation.rewarded.size(), size_t(v));
        EXPECT_EQ(mediation.rewarded.back().second, "PurchaseShopItem");
        mediation.rewarded.back().first->Invoke();
        if (v < 3) {
            EXPECT_EQ(Skin(2).txtUC->Text, std::to_string(3 - v));
            EXPECT_EQ(Data().Data.SkinID, 0);
        }
    }
    const auto& data = Data().Data;
    EXPECT_EQ(data.SkinID, 2);
    EXPECT_EQ(std::count(data.SkinIDs.begin(), data.SkinIDs.end(), 2), 1);
    // The stored progress ends one above the three videos asked for; code reading it can't take
    // the total as its upper limit.
    EXPECT_EQ(data.SkinUnlockProgress[2], 4);
    EXPECT_FALSE(Skin(2).btnWatchAds->ActiveSelf());
}

TEST_F(ShopTest, AVideoTapWithNoVideoReadySaysSoAndUnlocksNothing) {
    Launch();
    Open();
    ShowCard(1, 2);
    mediation.rewardedReady = false;
    Press(Card(1, 2) + "/WatchAds");
    ASSERT_NE(Panel().toast, nullptr);
    EXPECT_EQ(Panel().toast->Message(), "No video ready yet, try again soon");
    EXPECT_TRUE(Panel().toast->IsShowing());
    EXPECT_EQ(Skin(2).txtUC->Text, "3");
    Seconds(3);
    EXPECT_FALSE(Panel().toast->IsShowing()) << "it goes by itself";
    // The same card is pressed again once a video is ready. The failed tap cost nothing, so the
    // count goes from 3 to 2 here.
    mediation.rewardedReady = true;
    Press(Card(1, 2) + "/WatchAds");
    EXPECT_FALSE(Panel().toast->IsShowing()) << "a video on its way needs no word";
    mediation.rewarded.back().first->Invoke();
    EXPECT_EQ(Skin(2).txtUC->Text, "2");
}

// The tap lands on the card's body, not on its price: selecting works only for an unlocked outfit
// and must not move the worn mark.
TEST_F(ShopTest, TappingALockedCardLeavesNoMarkAndTheWornItemAsItWas) {
    Launch();
    Open();
    Press(Card(1, 1));
    EXPECT_FALSE(Skin(1).select->ActiveSelf());
    EXPECT_TRUE(Skin(0).select->ActiveSelf());
    EXPECT_EQ(Data().Data.SkinID, 0);
}

TEST_F(ShopTest, WithTheDeveloperSwitchEveryCardIsUnlocked) {
    Launch(Items(), true);
    Open();
    for (const auto& card : Panel().listSkinItems) {
        EXPECT_FALSE(card->btnPurchase->ActiveSelf());
        EXPECT_FALSE(card->btnWatchAds->ActiveSelf());
        // Outfit 0 is the one worn, so it alone has no "Use"; the others offer it.
        EXPECT_EQ(card->btnUse->ActiveSelf(), card->Data()->ID != 0) << card->Data()->ID;
    }
}

TEST_F(ShopTest, EveryOpeningRebuildsTheCardsAndScrollsBothListsBackToTheStart) {
    Launch();
    Open();
    // Kept only to compare addresses after the reopening; it must not be dereferenced once the
    // cards are rebuilt.
    engine::Object* first = &Skin(1).GetObject();
    // Moved to the far end first, so that finding it at 0 later proves the reopening scrolled it.
    // The scroll back takes time, hence the wait before it is read.
    Panel().scrolls[1]->SetHorizontalNormalizedPosition(1);
    Press("Shop/Box/Close");
    EXPECT_FALSE(Panel().GetObject().ActiveSelf());
    Press("Home/Shop");
    EXPECT_NE(&Skin(1).GetObject(), first);
    EXPECT_EQ(Panel().listSkinItems.size(), 8u);
    EXPECT_EQ(Panel().listWeaponItems.size(), 4u);
    EXPECT_EQ(Panel().SelectedTab(), 1) << "the outfits first";
    EXPECT_TRUE(Find("Shop/Box/Page_1").ActiveSelf());
    EXPECT_FALSE(Find("Shop/Box/Page_0").ActiveSelf());
    Seconds(0.45);
    EXPECT_NEAR(Panel().scrolls[1]->HorizontalNormalizedPosition(), 0, 1e-3);
    Press("Shop/Box/Tab_0");
    EXPECT_TRUE(Find("Shop/Box/Page_0").ActiveSelf());
    EXPECT_FLOAT_EQ(Panel().tabCanvasGroups[0]->Alpha, 1.0f);
    EXPECT_FLOAT_EQ(Panel().tabCanvasGroups[1]->Alpha, 0.5f);
}

TEST_F(ShopTest, TheEquippedOutfitAndHeadsetAreWornByThePreviewAndByThePerformers) {
    Launch();
    Data().Data.Coin = 1000;
    Open();
    Press(Card(1, 1) + "/Purchase");  // the denim outfit
    Press("Shop/Box/Tab_0");
    Step();
    Press(Card(0, 1) + "/Purchase");  // the gold headset
    Step();
    // The headset comes before the outfit although it was bought second: the order follows the
    // kind of item, not the order of buying.
    EXPECT_EQ(Get<game::OutfitPreview>("Shop/Box/Manequine").Wearing(),
              (std::vector<std::string>{"phones_gold", "outfit_denim"}));
    Press("Shop/Box/Close");
    EXPECT_FALSE(Find("Home/Shop/Badge").ActiveSelf()) << "what was bought is owned";

    // Replaced before the stage starts, so that the performer given this beat has a skeleton whose
    // skin layers can be read.
    beats->listThemeBeats[0].Beats[0].animActive = engine::LoadSkeleton("skeletons/drums.json");
    flow->StartGame(0);
    Seconds(0.8);
    DropNow(Tile(0), Human(1));
    const auto* graphic = Human(1).statusActiveAnim->GetComponent<engine::SkeletonGraphic>();
    ASSERT_NE(graphic, nullptr);
    std::vector<std::string> worn;
    for (const auto* skin : const_cast<engine::SkeletonGraphic*>(graphic)->GetSkeleton()->SkinLayers()) worn.push_back(skin->Name);
    // Over the beat's own look (skin tone and hair), which the shop's items do not touch.
    EXPECT_EQ(worn, (std::vector<std::string>{"look_1", "phones_gold", "outfit_denim"}));
}

// The shipped cards against the preview: with each item worn, the outfit card's shirt (and the headset
// card's cup) is the colour the preview shows there; the art marks both by id. The first outfit and
// headset are the preview's own clothes.
TEST_F(ShopTest, EveryShippedCardShowsTheColourThePreviewWearsWithIt) {
    Launch(game::LoadItemContent(), true);  // every item unlocked: selecting one wears it
    Open();
    auto& preview = Get<game::OutfitPreview>("Shop/Box/Manequine");
    // Gives the slot's colour as lower-case hex, the form the art uses: a channel of 0.5 becomes
    // 127.5, rounded to 128, written "80". The buffer fits "#", six digits and the end mark, so
    // channels must lie between 0 and 1.
    auto worn = [&](const char* slotName) -> std::string {
        const engine::Skeleton* skeleton = preview.graphic->GetSkeleton();
        const auto* slot = const_cast<engine::Skeleton*>(skeleton)->FindSlot(slotName);
        if (!slot) return "no slot";
        // AttachmentOf takes an index, which is found from the slot's distance to the start of the
        // slot array.
        const engine::Attachment* a = skeleton->AttachmentOf(int(slot - skeleton->Slots().data()));
        if (!a) return "nothing";
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", int(std::lround(a->Color.r * 255)), int(std::lround(a->Color.g * 255)),
                      int(std::lround(a->Color.b * 255)));
        return hex;
    };
    // The pattern needs the fill directly before the id, in six lower-case hex digits; art written
    // otherwise gives "no shirt" or "no cup". These words differ from those of the preview's
    // lookup, so two missing parts can't pass as a match.
    auto drawn = [](const std::string& sprite, const std::string& id) -> std::string {
        const auto file = engine::Resources::Path(sprite);
        if (!file) return "no file";
        std::smatch m;
        const std::string svg = kit::ReadFile(*file);
        return std::regex_search(svg, m, std::regex("fill=\"(#[0-9a-f]{6})\" id=\"" + id + "\"")) ? m[1].str() : "no " + id;
    };
    // Without this, an item that got no card would be skipped silently by the loop.
    ASSERT_EQ(Panel().listSkinItems.size(), items.Skins.size());
    for (auto& card : Panel().listSkinItems) {
        // Selecting an unlocked card wears it; the step then lets the preview follow before its
        // colour is read.
        card->OnSelect();
        Step();
        EXPECT_EQ(drawn(card->Data()->AvatarSprite, "shirt"), worn("torso")) << card->Data()->AvatarSprite;
    }
    Press("Shop/Box/Tab_0");
    for (auto& card : Panel().listWeaponItems) {
        card->OnSelect();
        Step();
        EXPECT_EQ(drawn(card->Data()->AvatarSprite, "cup"), worn("cup_l")) << card->Data()->AvatarSprite;
    }
}

}  // namespace
