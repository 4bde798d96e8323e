/*
 * Holds the tables that say which kinds of sound exist and which settings each accepts, and
 * answers every lookup from them. One table maps a kind to its name, role and home octave; the
 * others list settings with their default and range or words. Params::Defaults walks those lists
 * to fill a full set of values, which Number and Word later read by name. The tables are indexed
 * by the numeric value of Kind, so the order of the enum, the kind rows and the setting rows must
 * agree.
 */
#include "tools/synth/Instrument.h"

#include <array>

#include "engine/core/Log.h"

namespace synth {
namespace {

struct KindInfo {
    Kind kind;
    std::string_view name;
    Role role;
    int octave;  // where degree 1 lies unless the recipe says otherwise
};

// Rows follow the order of the enum because Info uses the kind as an index. A new kind needs its
// row at the same position here and in Table.
constexpr KindInfo kKinds[] = {
    {Kind::Kick, "kick", Role::Drums, 0},     {Kind::Snare, "snare", Role::Drums, 0},
    {Kind::Clap, "clap", Role::Drums, 0},     {Kind::Hat, "hat", Role::Drums, 0},
    {Kind::Shaker, "shaker", Role::Drums, 0}, {Kind::Perc, "perc", Role::Drums, 0},
    {Kind::Kit, "kit", Role::Drums, 0},       {Kind::Bass, "bass", Role::Bass, 2},
    {Kind::Pad, "pad", Role::Chords, 3},      {Kind::Keys, "keys", Role::Chords, 3},
    {Kind::Stab, "stab", Role::Chords, 4},    {Kind::Pluck, "pluck", Role::Melody, 4},
    {Kind::Bell, "bell", Role::Melody, 5},    {Kind::Mallet, "mallet", Role::Melody, 5},
    {Kind::String, "string", Role::Melody, 4}, {Kind::Lead, "lead", Role::Melody, 5},
    {Kind::Choir, "choir", Role::Voice, 4},   {Kind::Chop, "chop", Role::Voice, 4},
    {Kind::Hum, "hum", Role::Voice, 4},
    {Kind::Riser, "riser", Role::Fx, 4},      {Kind::Sweep, "sweep", Role::Fx, 4},
    {Kind::Texture, "texture", Role::Fx, 2},
};

// Runs at compile time: a row moved out of place stops the build instead of giving a kind
// another's name and role. It looks only at kKinds, not at the rows in Table.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (kKinds[i].kind != Kind(i)) return false;
    }
    return true;
}
static_assert(InKindOrder(), "kKinds is indexed by Kind");

// The index is not checked, so the kind must be one of the enum's values.
const KindInfo& Info(Kind kind) { return kKinds[size_t(kind)]; }

// The empty word list is what marks a setting as a number; Defaults tests for exactly that.
ParamSpec Num(std::string_view name, double fallback, double min, double max) { return {name, fallback, min, max, {}, false}; }
ParamSpec Int(std::string_view name, double fallback, double min, double max) { return {name, fallback, min, max, {}, true}; }
// The range and fallback are unused zeros, since the default is the first word. Reordering a list
// therefore changes the default, and the list must not be empty.
ParamSpec Word(std::string_view name, std::vector<std::string_view> words) { return {name, 0, 0, 0, std::move(words), false}; }

// Kept once so that every drum kind shares the same range. Pitched and effect kinds do not get it.
const std::vector<ParamSpec> kLevel = {Num("level", 1, 0, 2)};

// Takes the list by value and appends to that copy, so level follows the kind's own settings.
std::vector<ParamSpec> WithLevel(std::vector<ParamSpec> specs) {
    specs.push_back(kLevel.front());
    return specs;
}

// How a player plays the part (Feel.h): every kind has them, a kit lane its own; all off by default.
const std::vector<ParamSpec> kFeel = {Num("dynamics", 0, 0, 6), Num("timing", 0, 0, 10), Num("late", 0, -30, 30),
                                      Num("accent", 0, 0, 12), Num("offbeat", 0, -12, 0), Num("turn", 0, -12, 12)};

// Gives a kind's own settings followed by the feel settings. For a snare that is tune, decay,
// snappy and crack, then level, then the six of kFeel: 11 in all. The lists are built on the first
// call and copy from kLevel and kFeel, so that call must come after those globals are constructed.
const std::vector<ParamSpec>& Table(Kind kind) {
    // The rows are matched to kinds by position alone, and the comments beside them are only
    // labels. A swapped pair would still compile and give two kinds each other's settings.
    static const std::array<std::vector<ParamSpec>, std::size(kKinds)> tables = {
        // kick
        WithLevel({Num("tune", 48, 30, 120), Num("punch", 0.6, 0, 1), Num("decay", 0.35, 0.05, 2), Num("click", 0.5, 0, 1),
                   Num("knock", 0, 0, 1), Num("sub", 0, 0, 1)}),
        // snare
        WithLevel({Num("tune", 190, 100, 400), Num("decay", 0.18, 0.05, 1), Num("snappy", 0.7, 0, 1), Num("crack", 0, 0, 1)}),
        // clap
        WithLevel({Num("tone", 1200, 500, 4000), Num("decay", 0.2, 0.05, 1), Num("spread", 0.25, 0, 1)}),
        // hat
        WithLevel({Num("tone", 8000, 3000, 14000), Num("decay", 0.045, 0.01, 0.3), Num("openDecay", 0.35, 0.05, 1.5),
                   Num("spread", 0.6, 0, 1)}),
        // shaker
        WithLevel({Num("tone", 6000, 2000, 12000), Num("decay", 0.07, 0.02, 0.5), Num("spread", 0.7, 0, 1)}),
        // perc
        WithLevel({Word("sound", {"rim", "tom", "cowbell", "conga", "snap"}), Num("tune", 1, 0.25, 4), Num("decay", 1, 0.25, 4),
                   Num("spread", 0.6, 0, 1)}),
        // kit: its lanes carry the settings of their own kinds
        {},
        // bass
        {Word("wave", {"saw", "sub", "square", "reese"}), Num("cutoff", 500, 40, 8000), Num("resonance", 0.2, 0, 0.95),
         Num("envelope", 800, 0, 8000), Num("decay", 0.15, 0.01, 2), Num("attack", 0.004, 0.001, 1),
         Num("release", 0.06, 0.005, 2), Num("glide", 0, 0, 0.5), Num("sub", 0.3, 0, 1)},
        // pad
        {Word("wave", {"saw", "square"}), Int("voices", 5, 1, 9), Num("detune", 14, 0, 50), Num("cutoff", 1800, 100, 12000),
         Num("resonance", 0.15, 0, 0.95), Num("attack", 0.5, 0.005, 4), Num("release", 1.2, 0.01, 4), Num("sweep", 0.3, 0, 1),
         Num("sweepBeats", 8, 1, 64)},
        // keys
        {Num("decay", 2, 0.1, 8), Num("brightness", 0.5, 0, 1), Num("release", 0.3, 0.01, 3), Num("strum", 0, 0, 0.1)},
        // stab
        {Word("wave", {"saw", "square"}), Int("voices", 3, 1, 9), Num("detune", 12, 0, 50), Num("cutoff", 2500, 200, 12000),
         Num("resonance", 0.2, 0, 0.95), Num("decay", 0.25, 0.02, 2), Num("release", 0.08, 0.01, 2)},
        // pluck
        {Word("wave", {"saw", "square"}), Num("cutoff", 600, 100, 12000), Num("envelope", 4000, 0, 12000),
         Num("decay", 0.18, 0.02, 2), Num("resonance", 0.3, 0, 0.95), Num("release", 0.1, 0.01, 2)},
        // bell
        {Num("ratio", 3.5, 0.5, 8), Num("index", 3, 0, 10), Num("decay", 1.5, 0.1, 6), Num("release", 0.4, 0.01, 3)},
        // mallet
        {Num("decay", 0.4, 0.05, 2), Num("hardness", 0.5, 0, 1), Num("release", 0.1, 0.01, 2)},
        // string
        {Num("decay", 2, 0.1, 8), Num("brightness", 0.6, 0, 1), Num("release", 0.1, 0.01, 2)},
        // lead
        {Word("wave", {"saw", "square", "mix"}), Num("cutoff", 3000, 200, 16000), Num("resonance", 0.2, 0, 0.95),
         Num("detune", 8, 0, 40), Num("vibrato", 15, 0, 100), Num("vibratoRate", 5.5, 1, 10), Num("glide", 0.04, 0, 0.5),
         Num("attack", 0.01, 0.001, 1), Num("release", 0.15, 0.01, 2)},
        // choir
        {Word("vowel", {"ah", "oh", "ee", "oo", "eh"}), Int("voices", 4, 1, 8), Num("detune", 10, 0, 40),
         Num("vibrato", 25, 0, 100), Num("attack", 0.35, 0.01, 4), Num("release", 0.6, 0.01, 4), Num("breath", 0.15, 0, 1),
         Num("formant", 1, 0.7, 1.4)},
        // chop
        {Word("syllable", {"hey", "uh", "ah", "oh", "yeah"}), Num("formant", 1, 0.7, 1.4), Num("breath", 0.3, 0, 1),
         Num("release", 0.06, 0.01, 1), Num("fall", 0, 0, 12)},
        // hum
        {Int("voices", 2, 1, 4), Num("vibrato", 15, 0, 100), Num("attack", 0.2, 0.01, 4), Num("release", 0.4, 0.01, 4),
         Num("formant", 1, 0.7, 1.4)},
        // riser: noise swept up from `from` to `to` Hz, a tone bending up onto the note
        {Num("from", 300, 40, 16000), Num("to", 9000, 40, 16000), Num("tone", 0.25, 0, 1), Num("bend", 12, 0, 36),
         Num("release", 0.04, 0.005, 2)},
        // sweep: the same falling away
        {Num("from", 9000, 40, 16000), Num("to", 250, 40, 16000), Num("tone", 0.15, 0, 1), Num("bend", 12, 0, 36),
         Num("release", 0.1, 0.005, 2)},
        // texture: a record's or a tape's surface
        {Word("sound", {"vinyl", "tape"}), Num("density", 14, 0, 200), Num("hiss", 0.25, 0, 1), Num("hum", 0.05, 0, 1),
         Num("attack", 0.05, 0.005, 2), Num("release", 0.1, 0.005, 2)},
    };
    // Adds the feel settings in a second step, so no row above has to repeat them. The kit is left
    // out and its list stays empty, as its lanes carry their own. Being static, the finished lists
    // never move, which keeps the spans and pointers handed out by KindParams and FindParam valid.
    static const std::array<std::vector<ParamSpec>, std::size(kKinds)> withFeel = [] {
        std::array<std::vector<ParamSpec>, std::size(kKinds)> all = tables;
        for (size_t k = 0; k < all.size(); ++k)
            if (Kind(k) != Kind::Kit) all[k].insert(all[k].end(), kFeel.begin(), kFeel.end());
        return all;
    }();
    return withFeel[size_t(kind)];
}

// Percussion gets the 13 common settings; everything else, effects included, gets octave and
// transpose as well, 15 in all.
const std::vector<ParamSpec>& LoopTable(bool pitched) {
    static const std::vector<ParamSpec> common = {
        Num("peak", -12, -40, -1),     Num("pan", 0, -1, 1),         Num("width", 1, 0, 2),
        Num("reverb", 0, 0, 1),        Num("room", 0.5, 0, 1),       Num("delay", 0, 0, 4),
        Num("feedback", 0.35, 0, 0.9), Num("delayMix", 0.3, 0, 1),   Num("drive", 0, 0, 1),
        Num("lowpass", 20000, 100, 20000), Num("highpass", 20, 20, 8000), Num("duck", 0, 0, 1),
        Num("trim", 0, -20, 10),
    };
    static const std::vector<ParamSpec> withPitch = [] {
        // Works on a copy, so the percussion list does not gain the pitch settings.
        auto specs = common;
        specs.push_back(Int("octave", 4, 0, 8));  // the default is the kind's own, see Params::Defaults
        specs.push_back(Int("transpose", 0, -24, 24));
        return specs;
    }();
    return pitched ? withPitch : common;
}

// Lists the names that pass the test in table order, separated by commas: with IsKitLane, "kick,
// snare, clap, hat, shaker, perc". It takes a plain function pointer, so a lambda passed here
// cannot capture anything.
std::string Join(bool (*keep)(Kind)) {
    std::string names;
    for (const KindInfo& k : kKinds) {
        if (keep(k.kind)) names += (names.empty() ? "" : ", ") + std::string(k.name);
    }
    return names;
}

}  // namespace

// The match is exact, including case: "pad" is found, "Pad" gives nullopt.
std::optional<Kind> ParseKind(std::string_view name) {
    for (const KindInfo& k : kKinds) {
        if (k.name == name) return k.kind;
    }
    return std::nullopt;
}

std::string_view KindName(Kind kind) { return Info(kind).name; }
std::string KindNames() { return Join([](Kind) { return true; }); }
std::string KitLaneNames() { return Join(IsKitLane); }
// Relies on the order of the enum: Kit closes the percussion group, so a new drum has to be placed
// before it to count as one.
bool IsPercussion(Kind kind) { return kind <= Kind::Kit; }
// Strictly below Kit, so a kit cannot be a lane of a kit.
bool IsKitLane(Kind kind) { return kind < Kind::Kit; }
Role RoleOf(Kind kind) { return Info(kind).role; }

std::string_view RoleName(Role role) {
    switch (role) {
        case Role::Drums: return "drums";
        case Role::Bass: return "bass";
        case Role::Chords: return "chords";
        case Role::Melody: return "melody";
        case Role::Voice: return "voice";
        case Role::Fx: return "fx";
    }
    // Reached only by a value outside the enum. Leaving default out of the switch lets compilers
    // warn when a new role has no name.
    return "drums";
}

std::span<const ParamSpec> KindParams(Kind kind) { return Table(kind); }
std::span<const ParamSpec> LoopParams(Kind kind) { return LoopTable(!IsPercussion(kind)); }

// Returns null for a name the kind does not have. With loopWide false, loop settings such as peak
// or pan are unknown too, which suits a kit lane. The pointer refers to the static tables and must
// not be freed.
const ParamSpec* FindParam(Kind kind, std::string_view name, bool loopWide) {
    for (const ParamSpec& s : KindParams(kind)) {
        if (s.name == name) return &s;
    }
    if (loopWide) {
        for (const ParamSpec& s : LoopParams(kind)) {
            if (s.name == name) return &s;
        }
    }
    return nullptr;
}

// Fills in every setting the kind has, so later reads find a value. A caller changes single
// settings afterwards with SetNumber and SetWord, which do not check the range.
Params Params::Defaults(Kind kind, bool loopWide) {
    Params p;
    auto add = [&p](const ParamSpec& s) {
        // Numbers and words go to separate maps, so a setting must be read back with the matching
        // getter. For a texture, sound starts as "vinyl" and density as 14.
        if (s.words.empty()) p.SetNumber(s.name, s.fallback);
        else p.SetWord(s.name, std::string(s.words.front()));
    };
    for (const ParamSpec& s : KindParams(kind)) add(s);
    if (loopWide) {
        for (const ParamSpec& s : LoopParams(kind)) add(s);
        // Has to follow the loop above, which has just stored the shared default of 4. A bass ends
        // up with 2 and a bell with 5.
        if (!IsPercussion(kind)) p.SetNumber("octave", Info(kind).octave);
    }
    return p;
}

double Params::Number(std::string_view name) const {
    // The maps compare with std::less<>, so a string_view is looked up without building a string.
    const auto it = numbers.find(name);
    if (it != numbers.end()) return it->second;
    // An unknown name is logged and read as 0, so rendering goes on. Asking for a word setting
    // such as wave ends here too, as it is not among the numbers.
    engine::Log::Error("quiv-synth: no setting '" + std::string(name) + "'");  // a synthesiser fault, not a recipe one
    return 0;
}

const std::string& Params::Word(std::string_view name) const {
    // The function returns a reference, so the fallback has to outlive the call; a local string
    // would leave it dangling.
    static const std::string none;
    const auto it = words.find(name);
    // The reference points into this object, so it lasts no longer than the Params and shows any
    // later SetWord of the same name.
    if (it != words.end()) return it->second;
    engine::Log::Error("quiv-synth: no setting '" + std::string(name) + "'");
    return none;
}

}  // namespace synth
