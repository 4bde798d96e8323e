/*
 * Turns the command line into an Options value, or into an exit code with a message on standard
 * error. ParseOptions declares the switches to CLI11, parses, then checks the collected texts one
 * by one and copies them into the result. Flags write straight into the Options, while most values
 * land in local strings first, where an empty string means not given and leaves the default alone.
 * ParseSize and ParseDate are strict readers for the two formats CLI11 does not check.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <utility>
#include <iostream>

#include "game/stage/KeyboardPlay.h"  // the stage's keys, for the help
#include "game/ui/MenuFocus.h"         // the keys of the home screen and the panels
#include "engine/audio/AudioRecorder.h"

namespace app {

// Splits at the first "x", so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not all digits. Signs and spaces are refused in the same way, and so is a zero on either
// side.
std::optional<Size> ParseSize(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<int> {
        // Five digits at most, so the largest value is 99999 and stoi cannot overflow.
        if (s.empty() || s.size() > 5) return std::nullopt;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        return std::stoi(s);
    };
    auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
    return Size{*w, *h};
}

// Wants exactly YYYY-MM-DD with leading zeros, and a day that exists in that month of that year.
std::optional<Date> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // The eight digit positions; 4 and 7 are the dashes already checked. With these known to be
    // digits, stoi below cannot throw.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    Date d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A year divisible by 4 is a leap year, except a full century not divisible by 400: 2024 and
    // 2000 are, 1900 is not. So 2024-02-29 passes, as 28 + 1 days allow it, and 2023-02-29 is
    // refused.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.day > kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0)) return std::nullopt;
    return d;
}

// Returns the options with code 0, or no options with the code the process should end with: 0
// after the help or the version, 2 for a bad command line.
ParseResult ParseOptions(int argc, const char* const* argv) {
    CLI::App cli{"Quiv: a loop-mixing music game.\n"
                 "Without options the game opens in a window; --headless runs it without one,\n"
                 "driven by the automation protocol (see docs/automation.md).",
                 "quiv"};
    Options o;
    // CLI11 keeps references to these variables and writes to them during parse, so they have to
    // live in this scope until the parsing is done.
    std::string screen, region, dataDir, contentDir, script;
    uint64_t seed = 0;
    cli.set_version_flag("--version", std::string("quiv ") + QUIV_VERSION);
    std::string window, font;
    cli.add_option("--window", window, "Window size in window units (default 540x960)")->option_text("WxH");
    cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    cli.add_flag("--automation", o.automation, "Open the window and also take automation commands on standard input");
    cli.add_option("--font", font, "Font file for all text instead of Noto Sans CJK")->option_text("FILE");
    std::string language;
    cli.add_option("--language", language,
                   "Show the texts in this language for this run: en, ru or zh_CN (default: the one chosen in the Settings, "
                   "else the desktop's from LANGUAGE, LC_ALL, LC_MESSAGES, LANG; English when none is there)")
        ->option_text("CODE");
    std::string start;
    cli.add_option("--start", start, "Open this screen set first instead of the splash (e.g. Sandbox)")->option_text("NAME");
    cli.add_flag("--headless", o.headless, "Run without a window: virtual clock, offline audio (real time with --audio), automation on stdin");
    cli.add_option("--script", script, "Read automation commands from FILE instead of standard input (implies --headless without --automation)")->option_text("FILE");
    cli.add_option("--data-dir", dataDir, "Keep prefs.json and quiv.log in DIR, and read content packs from DIR/packs (default $XDG_DATA_HOME/quiv, else ~/.local/share/quiv)")->option_text("DIR");
    cli.add_option("--content-dir", contentDir, "Load content from DIR instead of the content/ folder the build was configured with")->option_text("DIR");
    cli.add_option("--seed", seed, "Seed the random source for a repeatable run")->option_text("N");
    cli.add_flag("--for-testing", o.forTesting, "Developer switch: no ads, every reward granted, everything unlocked, a 0.1 s splash");
    cli.add_option("--region", region, "Two-letter region code instead of the one of the locale")->option_text("CC");
    std::string today;
    cli.add_option("--today", today, "Take DATE as today's date for the whole run (login days, the daily bonus)")->option_text("YYYY-MM-DD");
    cli.add_option("--screen", screen, "Headless screen size in pixels (default 1080x1920)")->option_text("WxH");
    cli.add_flag("--verbose", o.verbose, "Also print information lines of the log on standard error");
    std::string record;
    cli.add_option("--record", record, "Record the master mix into FILE.wav from the first frame")->option_text("FILE.wav");
    cli.add_option("--record-format", o.recordFormat,
                   "What the stage's Record control writes into the music folder: flac (default), wav or ogg")
        ->option_text("FORMAT");
    std::string play;
    cli.add_option("--play", play, "Replay a mix file (.quivmix, saved beside each recording) on its theme's stage")
        ->option_text("MIX.quivmix");
    int audioBuffer = -1;  // not given
    cli.add_option("--audio-buffer", audioBuffer,
                   "Audio device buffer in frames: a power of two from 64 to 8192 (default 256 in a window: loops start 25 ms after their "
                   "tick; 512 headless); the loop latency follows it")
        ->option_text("N");
    std::string audio;
    cli.add_option("--audio", audio,
                   "Sound output: sdl (the sound card) or jack (a JACK client with two ports, at the server's period and "
                   "rate). Default in a window: jack when a JACK server runs, else sdl. With --headless, jack runs the game "
                   "in real time on the JACK output (the headless default is the offline virtual clock)")
        ->option_text("sdl|jack");
    // The keys, from the tables the game answers them by (F1 on the stage shows the stage's).
    std::string keys = "Keys in the window:\n"
                       "  Escape            back: closes the open panel, else leaves the stage, else asks to quit\n"
                       "  F11, Alt+Return   fullscreen on or off\n"
                       "  S                 with --for-testing: hides and shows the stage's top bar and controls\n"
                       "Keys on the home screen and in the panels:";
    // Pads the key names to 18 columns, the width of the handwritten rows above: a name of 6
    // letters gets 12 spaces. Names of 18 or more get a single space, which also keeps the
    // unsigned subtraction from wrapping.
    auto add = [&keys](const std::vector<game::KeyboardPlay::HelpRow>& rows) {
        for (const auto& row : rows)
            keys += "\n  " + row.keys + std::string(row.keys.size() < 18 ? 18 - row.keys.size() : 1, ' ') + row.action;
    };
    add(game::MenuFocus::HelpRows());
    keys += "\nKeys on the stage:";
    add(game::KeyboardPlay::HelpRows());
    cli.footer(keys);
    try {
        // CLI11 also throws for --help and --version, so these leave through the catch block too,
        // with code 0.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);  // prints the help, the version or the problem
        return {std::nullopt, code == 0 ? 0 : 2};  // a usage error is 2, like every other bad option
    }
    // A folder where a file is meant would be read as an empty script or fail later without a word.
    for (const auto& [option, path] : {std::pair<const char*, const std::string*>{"--script", &script},
                                       {"--font", &font}, {"--record", &record}, {"--play", &play}}) {
        // With an error code the check does not throw, and a path that does not exist passes. It
        // has to, since the file for --record is usually still to be created.
        std::error_code ec;
        if (!path->empty() && std::filesystem::is_directory(*path, ec)) {
            std::cerr << "quiv: " << option << " wants a file, but " << *path << " is a folder\n";
            return {std::nullopt, 2};
        }
    }
    if (!script.empty()) o.script = script;
    if (!record.empty()) o.record = record;
    // A small buffer keeps what is heard close to what is seen; headless runs keep their own, so they repeat as before.
    o.audioBuffer = audioBuffer != -1 ? audioBuffer : o.headless ? 512 : 256;
    if (!play.empty()) o.play = play;
    if (!engine::RecordFormatNamed(o.recordFormat)) {
        std::cerr << "quiv: --record-format wants flac, wav or ogg, not \"" << o.recordFormat << "\"\n";
        return {std::nullopt, 2};
    }
    // Stores the engine's own name for the format, so later code compares one spelling. The lookup
    // cannot be empty here, as the check above has returned for unknown names.
    o.recordFormat = engine::RecordFormatName(*engine::RecordFormatNamed(o.recordFormat));
    // A power of two shares no bit with the number below it: 256 & 255 is 0, but 384 & 383 is 256
    // and is refused. Zero would pass that test, and the lower bound excludes it.
    if (o.audioBuffer < 64 || o.audioBuffer > 8192 || (o.audioBuffer & (o.audioBuffer - 1)) != 0) {
        std::cerr << "quiv: --audio-buffer wants a power of two from 64 to 8192, not " << o.audioBuffer << "\n";
        return {std::nullopt, 2};
    }
    if (!audio.empty()) {
        if (audio != "sdl" && audio != "jack") {
            std::cerr << "quiv: --audio wants sdl or jack, not \"" << audio << "\"\n";
            return {std::nullopt, 2};
        }
        // Stays unset when the option is not given. RunHeadless tells by this whether to run in
        // real time or on the virtual clock.
        o.audio = audio;
    }
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!contentDir.empty()) o.contentDir = contentDir;
    // Asks whether the option was given and not whether it is zero, so that --seed 0 is a seed
    // like the others.
    if (cli.count("--seed")) o.seed = seed;
    if (!font.empty()) o.font = font;
    if (!language.empty()) o.language = language;
    if (!start.empty()) o.start = start;
    if (!window.empty()) {
        auto size = ParseSize(window);
        if (!size) {
            std::cerr << "quiv: --window wants WIDTHxHEIGHT, like 540x960, not \"" << window << "\"\n";
            return {std::nullopt, 2};
        }
        o.window = *size;
    }
    // The two ask for opposite things, a run without a window and a window that takes commands, so
    // neither is allowed to win silently.
    if (o.headless && o.automation) {
        std::cerr << "quiv: --headless and --automation exclude each other (--automation keeps the window)\n";
        return {std::nullopt, 2};
    }
    if (!screen.empty()) {
        auto size = ParseSize(screen);
        if (!size) {
            std::cerr << "quiv: --screen wants WIDTHxHEIGHT in pixels, like 1080x1920, not \"" << screen << "\"\n";
            return {std::nullopt, 2};
        }
        o.screen = *size;
    }
    if (!region.empty()) {
        if (region.size() != 2 || !std::isalpha(static_cast<unsigned char>(region[0])) ||
            !std::isalpha(static_cast<unsigned char>(region[1]))) {
            std::cerr << "quiv: --region wants a two-letter code like US, not \"" << region << "\"\n";
            return {std::nullopt, 2};
        }
        // Stored in upper case, so "us" and "US" give the same region.
        for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
        o.region = region;
    }
    if (!today.empty()) {
        // The date is parsed only to check it; the options keep the text as typed, which is in the
        // fixed form by now.
        if (!ParseDate(today)) {
            std::cerr << "quiv: --today wants a date YYYY-MM-DD, like 2026-12-24, not \"" << today << "\"\n";
            return {std::nullopt, 2};
        }
        o.today = today;
    }
    // With --automation the script feeds the window instead, so headless stays off.
    if (o.script && !o.headless && !o.automation) o.headless = true;  // a script alone needs no window
    return {o, 0};
}

}  // namespace app
