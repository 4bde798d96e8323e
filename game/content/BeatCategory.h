// BeatCategory: what a loop does in a mix (drums, bass, chords, melody, voice,
// effects), read from its catalogue entry. Auto builds its mixes by category
// and a combo may name categories in place of beats.
#pragma once
#include <optional>
#include <string_view>

#include "game/content/BeatCatalogue.h"

namespace game {

// What a loop does in a mix, in the order a build adds them.
enum class BeatCategory { Drums, Bass, Chords, Melody, Voice, Effects, Other };
inline constexpr int kBeatCategoryCount = 7;
const char* Name(BeatCategory c);
// The category a name gives ("drums", ..., "effects"; "other" too); none for another word.
std::optional<BeatCategory> CategoryNamed(std::string_view name);
// The category of a beat: an effect by its loop's name (effects borrow the keys
// player's art), else from its performer art (skeletons/<category>.json,
// idle_<category>.svg), else from its loop's name; Other when none tells.
BeatCategory CategoryOf(const BeatItemData& beat);

}  // namespace game
