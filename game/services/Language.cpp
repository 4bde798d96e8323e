/*
 * Picks the language of the run from an override, the stored preference or the desktop, and hands
 * the code to the engine's text catalogue. Choose only reads the preference; Store writes it and
 * then switches the running game.
 */
#include "game/services/Language.h"

#include <cstdlib>

#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/ui/Label.h"

namespace game::Language {
namespace {

std::string KnownList() {
    std::string out;
    for (const std::string& code : engine::Texts().Available()) out += (out.empty() ? "" : ", ") + code;
    return out;
}

std::string UseDesktop() {
    return engine::Texts().UseFirst(engine::DesktopLanguages([](const char* name) { return std::getenv(name); }));
}

}  // namespace

std::string Stored() { return engine::Prefs().GetString(kPrefKey, ""); }

std::vector<std::string> Choices() {
    std::vector<std::string> out{""};
    for (const std::string& code : engine::Texts().Available()) out.push_back(code);
    return out;
}

std::string Choose(const std::optional<std::string>& override) {
    if (override) {
        if (engine::Texts().Knows(*override)) return engine::Texts().UseFirst({*override});
        // An unknown override goes straight to the desktop's language, past any stored choice; it
        // is applied first so the log line can name the result.
        const std::string used = UseDesktop();
        engine::Log::Error("--language " + *override + ": no such language (there are " + KnownList() +
                           "); showing the desktop's, " + engine::LanguageName(used));
        return used;
    }
    const std::string stored = Stored();
    if (!stored.empty()) {
        if (engine::Texts().Knows(stored)) return engine::Texts().UseFirst({stored});
        engine::Log::Warning("preference \"" + std::string(kPrefKey) + "\": \"" + stored +
                             "\" names no language (there are " + KnownList() + "); following the desktop's");
    }
    return UseDesktop();
}

void Store(const std::string& code) {
    engine::Prefs().SetString(kPrefKey, code);
    if (code.empty()) UseDesktop();
    else engine::Texts().UseFirst({code});
    // The labels are redone after the catalogue has switched, as they would otherwise take the old
    // texts; with no engine running the choice is only stored and applied.
    if (auto* e = engine::Engine::CurrentOrNull()) engine::RetranslateLabels(*e);
}

}  // namespace game::Language
