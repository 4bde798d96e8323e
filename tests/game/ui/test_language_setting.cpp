// The Settings' language control: it names the language shown, steps through the desktop's and
// each language, shows every label in the new one at once and keeps the choice; a later launch
// takes the kept choice, a stored code naming no language is said and the desktop's is used, and
// a saved game from before the choice existed follows the desktop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"
#include "engine/ui/Label.h"
#include "game/services/Language.h"
#include "game/ui/UISettings.h"
#include "game/widgets/UIButton.h"
#include "tests/kit/GameFixture.h"

namespace {

class LanguageSettingTest : public kit::GameFixture {
protected:
    void SetUp() override {
        kit::GameFixture::SetUp();
        setenv("LANG", "C.UTF-8", 1);  // an English desktop, whatever runs the tests
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    }
    std::string TextAt(const std::string& path) {
        const engine::Object* o = e->FindByPath(path);
        const auto* label = o ? o->GetComponent<engine::Label>() : nullptr;
        return label ? label->Text : "(no label at " + path + ")";
    }
};

}  // namespace

TEST_F(LanguageSettingTest, TheControlStepsThroughTheLanguagesShowsThemAtOnceAndKeepsTheChoice) {
    e->OpenScreenSetNow(game::kFirstScreenSet);
    WaitForHome();
    e->FindByPath("Canvas/Home/Settings")->GetComponent<game::UIButton>()->onPress.Invoke();
    e->AdvanceSeconds(1);
    EXPECT_EQ(TextAt("Canvas/Settings/Box/Language/Label"), "<b>System (English)</b>");
    const struct {
        const char* stored;
        const char* control;
        const char* title;
        const char* shop;
    } steps[] = {
        {"en", "<b>English</b>", "<b>Settings</b>", "<b>SHOP</b>"},
        {"ru", "<b>Русский</b>", "<b>Настройки</b>", "<b>МАГАЗИН</b>"},
        {"zh_CN", "<b>简体中文</b>", "<b>设置</b>", "<b>商店</b>"},
        {"", "<b>System (English)</b>", "<b>Settings</b>", "<b>SHOP</b>"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.stored);
        e->FindByPath("Canvas/Settings/Box/Language")->GetComponent<game::UIButton>()->onPress.Invoke();
        e->Step();
        EXPECT_EQ(engine::Prefs().GetString(game::Language::kPrefKey, "(none)"), s.stored);
        EXPECT_EQ(TextAt("Canvas/Settings/Box/Language/Label"), s.control);
        EXPECT_EQ(TextAt("Canvas/Settings/Box/Title"), s.title);
        EXPECT_EQ(TextAt("Canvas/Home/ShopLabel"), s.shop) << "the screen behind changes too";
    }
}

TEST_F(LanguageSettingTest, ALaunchTakesTheKeptChoiceAndABadOneFollowsTheDesktop) {
    const struct {
        std::optional<std::string> stored, override;
        const char* used;
        const char* said;  // in the log, when set
    } cases[] = {
        {std::nullopt, std::nullopt, "en", nullptr},  // a saved game from before the choice
        {"", std::nullopt, "en", nullptr},
        {"ru", std::nullopt, "ru", nullptr},
        {"zh_CN", "ru", "ru", nullptr},  // --language over the kept choice
        {"ru", "xx", "en", "--language xx: no such language"},
        {"../../etc", std::nullopt, "en", "names no language"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)") + " " + c.override.value_or("-"));
        engine::Prefs().DeleteAll();
        if (c.stored) engine::Prefs().SetString(game::Language::kPrefKey, *c.stored);
        kit::QuietLog log;
        EXPECT_EQ(game::Language::Choose(c.override), c.used);
        EXPECT_EQ(engine::Texts().Language(), c.used);
        if (c.said) EXPECT_TRUE(log.capture.Contains(c.said));
    }
}
