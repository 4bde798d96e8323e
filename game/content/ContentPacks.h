// ContentPacks: themes added without rebuilding the game. A pack is a folder
// <data dir>/packs/NAME/ with a catalogue.json of its own (the format of
// content/catalogue.json, docs/content.md) and the sprites, skeletons and loops
// (WAV, FLAC, Ogg at any rate) it names, by paths relative to that folder.
//
// Rules:
// - Packs come after the built-in themes, in the order of their folder names.
// - A pack with any error (a file missing or unreadable, an entry the game
//   cannot use, a path that is absolute, climbs out with ".." or leads out
//   through a link, a loop shorter than a beat of its theme or whose header
//   claims more than its file holds) is left out whole, with a message naming
//   the pack; the others load as ever. `quiv-author check PACK` lists its problems.
// - Beat IDs: a pack's beats number themselves as the built-in catalogue does
//   (an "id" each, from 0, or their place in the pack); the game knows them as
//   PackFirstBeatId(NAME) + that number, a range fixed by the pack's name alone.
//   So no pack, broken or not, moves the IDs of the built-in beats or of
//   another pack, and saved locks and unlocks stay on their beats. Two names
//   whose ranges meet (a rare chance) keep the first pack and leave the other
//   out, saying so.
//
//   game::BeatCatalogueData cat = game::LoadCatalogue();
//   game::AddPacks(cat);                                   // after the built-in themes
//   auto report = game::ReadPack("mypack", game::CatalogueCheck::Full);   // quiv-author check
//
// One thread at a time (the game reads them on its loading worker).
#pragma once
#include <string>
#include <vector>

#include "game/content/CatalogueLoader.h"

namespace game {

constexpr int kPackIdFirst = 1'000'000;  // above any built-in beat's ID
constexpr int kPackIdSpan = 10'000;      // IDs a pack may number, 0 to kPackIdSpan - 1
constexpr int kPackIdSlots = 100'000;

// The ID of beat number 0 of pack NAME.
int PackFirstBeatId(const std::string& name);
// The pack folders under the packs root (engine::Resources::PacksRoot), by name.
std::vector<std::string> PackNames();
// Reads pack NAME (its files as "packs/NAME/..." content paths); Catalogue holds
// its themes with their game IDs, Problems every problem found (naming the file
// and the entry). The pack is usable when no problem is an error.
CatalogueReport ReadPack(const std::string& name, CatalogueCheck check);
// Appends the themes of every usable pack, logging what it leaves out and why.
void AddPacks(BeatCatalogueData& catalogue, CatalogueCheck check = CatalogueCheck::Lengths);

}  // namespace game
