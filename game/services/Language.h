// Language: which language the run shows its texts in. In order: the one given
// on the command line (--language, this run only), the player's choice in the
// Settings (preference key "Language", a code; absent or empty: none), the
// desktop's (engine::DesktopLanguages), English.
//
//   game::Language::Choose(options.language);     // at launch, the store loaded
//   game::Language::Store("ru");                  // Settings: shown at once, kept
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace game::Language {

inline constexpr const char* kPrefKey = "Language";

// Chooses and uses the run's language; returns its code. An override or a stored code that names
// no language is said in the log, with the language used instead.
std::string Choose(const std::optional<std::string>& override);
// The player's stored choice: a code, or empty to follow the desktop.
std::string Stored();
// What the Settings cycle through: "" (the desktop's) and then every language there is.
std::vector<std::string> Choices();
// Keeps `code` ("" the desktop's) as the player's choice and shows every label in it now.
void Store(const std::string& code);

}  // namespace game::Language
