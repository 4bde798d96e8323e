// Instrument: the kinds of sound a loop can be made of, and their settings.
//
// Every kind has a table of settings (a number within a range, or one word of a
// short list) with defaults; a recipe may set any of them. Settings common to
// every loop (level, pan, filters, drive, delay, reverb, ducking) are listed
// once and apply to the loop as a whole. The recipe reader fills a Params with
// every default first, so the synthesiser reads values without checking.
//
//   const auto kind = synth::ParseKind("pad");
//   synth::Params p = synth::Params::Defaults(*kind);
//   p.Number("attack");  // 0.5
#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

enum class Kind {
    // percussion, played by step patterns
    Kick, Snare, Clap, Hat, Shaker, Perc, Kit,
    // pitched, played by note lists
    Bass, Pad, Keys, Stab, Pluck, Bell, Mallet, String, Lead, Choir, Chop, Hum,
    // effects, played by note lists too (a note is how long the effect lasts)
    Riser, Sweep, Texture,
};

// What a loop is for in a theme; the catalogue and the theme checks group loops by it.
enum class Role { Drums, Bass, Chords, Melody, Voice, Fx };

std::optional<Kind> ParseKind(std::string_view name);
std::string_view KindName(Kind kind);
std::string KindNames();       // every kind, for messages
std::string KitLaneNames();    // the kinds a kit lane may use
bool IsPercussion(Kind kind);  // Kick .. Kit
bool IsKitLane(Kind kind);     // Kick .. Perc
Role RoleOf(Kind kind);
std::string_view RoleName(Role role);

struct ParamSpec {
    std::string_view name;
    double fallback = 0;       // default of a number
    double min = 0, max = 0;
    std::vector<std::string_view> words;  // non-empty: a word setting whose default is words[0]
    bool integer = false;
};

// The settings of a kind that are not loop-wide.
std::span<const ParamSpec> KindParams(Kind kind);
// The loop-wide settings (pitched kinds also get "octave" and "transpose").
std::span<const ParamSpec> LoopParams(Kind kind);
const ParamSpec* FindParam(Kind kind, std::string_view name, bool loopWide);

class Params {
public:
    // Every setting of the kind at its default; loopWide adds the loop-wide settings.
    static Params Defaults(Kind kind, bool loopWide = true);

    double Number(std::string_view name) const;
    const std::string& Word(std::string_view name) const;
    void SetNumber(std::string_view name, double value) { numbers[std::string(name)] = value; }
    void SetWord(std::string_view name, std::string value) { words[std::string(name)] = std::move(value); }

private:
    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> words;
};

}  // namespace synth
