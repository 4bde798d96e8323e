/*
 * Sorts a loop into one of the mix categories by looking for known words in its name and in the
 * file names of its art. CategoryOf gathers the candidate words, Stem cuts them out of paths, and
 * FromWord looks them up in a fixed table. In the other direction, Name spells a category and
 * CategoryNamed reads that spelling back. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "game/content/BeatCategory.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace game {
namespace {

// The art's category names (docs/content.md), then the instruments the shipped loops are named after.
struct Word {
    std::string_view word;
    BeatCategory category;
};
// Words match whole, so "drum" is listed beside "drums" and a name such as "drums 2" finds
// nothing. The words are lower case because callers pass lowered text.
constexpr Word kWords[] = {
    {"drums", BeatCategory::Drums},   {"drum", BeatCategory::Drums},     {"bass", BeatCategory::Bass},
    {"chords", BeatCategory::Chords}, {"chord", BeatCategory::Chords},   {"harmony", BeatCategory::Chords},
    {"melody", BeatCategory::Melody}, {"voice", BeatCategory::Voice},    {"voices", BeatCategory::Voice},
    {"vocal", BeatCategory::Voice},   {"kit", BeatCategory::Drums},      {"beat", BeatCategory::Drums},
    {"kick", BeatCategory::Drums},    {"snare", BeatCategory::Drums},    {"hats", BeatCategory::Drums},
    {"hat", BeatCategory::Drums},     {"claps", BeatCategory::Drums},    {"clap", BeatCategory::Drums},
    {"shaker", BeatCategory::Drums},  {"perc", BeatCategory::Drums},     {"sub", BeatCategory::Bass},
    {"808", BeatCategory::Bass},      {"pad", BeatCategory::Chords},     {"keys", BeatCategory::Chords},
    {"stab", BeatCategory::Chords},   {"stabs", BeatCategory::Chords},   {"lead", BeatCategory::Melody},
    {"pluck", BeatCategory::Melody},  {"arp", BeatCategory::Melody},     {"bell", BeatCategory::Melody},
    {"bells", BeatCategory::Melody},  {"hook", BeatCategory::Melody},    {"choir", BeatCategory::Voice},
    {"chop", BeatCategory::Voice},    {"hum", BeatCategory::Voice},      {"fx", BeatCategory::Effects},
    {"effects", BeatCategory::Effects},
};
// Effects loops are performed with another category's art, so their names come first.
constexpr std::string_view kEffectWords[] = {"fx", "effects", "riser", "sweep", "texture", "vinyl", "tape", "zap", "noise"};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// "skeletons/drums.json" -> "drums"; "sprites/x/idle_bass.svg" -> "bass" (after `prefix`).
std::string Stem(std::string_view path, std::string_view prefix = {}) {
    const size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (!prefix.empty()) {
        // A file without the prefix gives an empty word, which FromWord turns into no category, so
        // the caller goes on to its next candidate. The prefix is compared before lowering, so its
        // case counts.
        if (!name.starts_with(prefix)) return {};
        name.remove_prefix(prefix.size());
    }
    return Lower(name);
}

std::optional<BeatCategory> FromWord(const std::string& word) {
    if (word.empty()) return std::nullopt;
    for (const Word& w : kWords)
        if (word == w.word) return w.category;
    return std::nullopt;
}

}  // namespace

const char* Name(BeatCategory c) {
    switch (c) {
        case BeatCategory::Drums: return "drums";
        case BeatCategory::Bass: return "bass";
        case BeatCategory::Chords: return "chords";
        case BeatCategory::Melody: return "melody";
        case BeatCategory::Voice: return "voice";
        case BeatCategory::Effects: return "effects";
        case BeatCategory::Other: break;
    }
    return "other";
}

BeatCategory CategoryOf(const BeatItemData& beat) {
    const std::string name = Lower(beat.Name);
    // This test must come before the art: a loop named "Vinyl" that uses skeletons/keys.json is
    // Effects here, while the loop below would make it Chords.
    if (std::find(std::begin(kEffectWords), std::end(kEffectWords), name) != std::end(kEffectWords))
        return BeatCategory::Effects;
    // The art is chosen by category, so it is the surest sign; a loop's name comes last.
    for (const std::string& word : {Stem(beat.animActivePath), Stem(beat.imgHumanIdle, "idle_"), Lower(beat.Name)})
        if (auto c = FromWord(word)) return *c;
    return BeatCategory::Other;
}

std::optional<BeatCategory> CategoryNamed(std::string_view name) {
    // Casts 0 to kBeatCategoryCount - 1 to the enum, so a new category needs the count raised and
    // a case in Name, or its word is not found here. The comparison is case-sensitive.
    for (int i = 0; i < kBeatCategoryCount; ++i)
        if (name == Name(BeatCategory(i))) return BeatCategory(i);
    return std::nullopt;
}

}  // namespace game
