// quiv-author fill / trim / check: authoring the catalogue file.
//
// fill and trim read content/catalogue.json (or --catalogue FILE), run the
// catalogue's own authoring step on one theme and write the file back in its
// stable layout, atomically (a temporary file renamed over the old one). Any
// bad input (a negative index, a file that is in neither the content nor the
// generated folder, a catalogue with an unknown or wrong-typed member) ends
// with a message and exit code 1 and leaves the file as it was.
//
//   quiv-author fill --theme pop --verse 0 --clips music/pop/beat_v1.wav,music/pop/bass_v1.wav
//   quiv-author fill --theme 2 --icons sprites/electro/icon_kick.svg,...   (only IconOn changes)
//   quiv-author trim --theme hiphop --max-verses 1
//   quiv-author check                                                   (every problem, exit 1 if any)
//
// A list that is not given leaves its field untouched. Without --clips the
// theme keeps its beat count; with it, the number of clips is the beat count.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace author {

struct FillRequest {
    std::string catalogue;  // the file; "" for catalogue.json of the content folder
    std::string theme;      // index (a new index appends themes) or name of an existing theme
    std::optional<int> verse;
    std::optional<std::vector<std::string>> clips, icons, idle, inactive, anims;  // content paths
};

struct TrimRequest {
    std::string catalogue;
    std::string theme;
    int maxVerses = 0;
};

// Each returns the exit code: 0 on success, 1 with the reasons on standard error.
int RunFill(const FillRequest& request);
int RunTrim(const TrimRequest& request);
// Prints every problem of the catalogue (decoding clips and skeletons unless pathsOnly); 1 if there is any.
int RunCheck(const std::string& catalogue, bool pathsOnly);
// The same for a content pack's folder, as the game reads it from <data dir>/packs/NAME.
int RunCheckPack(const std::string& folder, bool pathsOnly);

}  // namespace author
