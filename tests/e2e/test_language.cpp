// The real game speaks the desktop's language: the splash and the home screen in English under
// C.UTF-8 and en_US.UTF-8 (no Chinese anywhere on screen), the splash exactly as first written
// under zh_CN.UTF-8, and --language over the desktop's choice (an unknown code said, the desktop's kept).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/QuivProcess.h"

namespace {

// Whether the text holds a Han character or CJK punctuation (UTF-8 lead bytes E3..E9: U+3000..U+9FFF).
bool HasChinese(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xE3 && c <= 0xE9) return true;
    }
    return false;
}

// The texts of every active label in an `inspect Label` answer, by path.
std::vector<std::pair<std::string, std::string>> Labels(const nlohmann::json& answer) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : answer["components"])
        if (c["active"] == true) out.emplace_back(c["path"].get<std::string>(), c["fields"]["Text"].get<std::string>());
    return out;
}

std::string SplashText(const nlohmann::json& answer) {
    for (const auto& [path, text] : Labels(answer))
        if (path.find("LoadingText") != std::string::npos) return text;
    return "(no loading text)";
}

}  // namespace

TEST(LanguageTest, TheDesktopsLanguageIsSpokenAndEnglishHasNoChinese) {
    const std::string script = "step 1\ninspect Label\nwait 7\nclick Canvas/Home/Settings\nwait 1\ninspect Label\nquit\n";
    const struct {
        std::vector<std::string> env;
        std::string options;
        const char* splash;
        const char* settingsTitle;
        const char* err;  // in the standard error, when set
    } cases[] = {
        {{"LANG=C.UTF-8"}, "", "Loading.", "<b>Settings</b>", nullptr},
        {{"LANG=en_US.UTF-8"}, "", "Loading.", "<b>Settings</b>", nullptr},
        {{"LANG=zh_CN.UTF-8"}, "", "加载中.", "<b>设置</b>", nullptr},
        {{"LANG=en_US.UTF-8", "LANGUAGE=ru"}, "", "Загрузка.", "<b>Настройки</b>", nullptr},
        {{"LANG=zh_CN.UTF-8"}, " --language ru", "Загрузка.", "<b>Настройки</b>", nullptr},
        {{"LANG=zh_CN.UTF-8"}, " --language en", "Loading.", "<b>Settings</b>", nullptr},
        {{"LANG=zh_CN.UTF-8"}, " --language xx", "加载中.", "<b>设置</b>", "--language xx: no such language"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        for (const char* name : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES="})
            if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(std::string(name), 0) == 0; }))
                env.push_back(name);
        std::string where = c.options;
        for (const auto& v : c.env) where += " " + v;
        SCOPED_TRACE(where);
        kit::TempDir dir{"language"};
        e2e::SkipDailyBonus(dir / "data");
        const auto run = e2e::RunQuiv(dir.path, script, "--headless" + c.options, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<nlohmann::json> inspected;
        for (const auto& a : run.answers)
            if (a.is_object() && a.contains("components")) inspected.push_back(a);
        ASSERT_EQ(inspected.size(), 2u) << run.raw;
        EXPECT_EQ(SplashText(inspected[0]), c.splash);
        std::string title = "(none)";
        for (const auto& [path, text] : Labels(inspected[1])) {
            if (path == "Canvas/Settings/Box/Title") title = text;
            if (std::string(c.splash) != "加载中.") EXPECT_FALSE(HasChinese(text)) << path << ": " << text;
        }
        EXPECT_EQ(title, c.settingsTitle);
        if (c.err) EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}
