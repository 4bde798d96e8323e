// Damaged command lines: refused with a message and a non-zero exit, or read
// into options within the ranges the hosts rely on.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Options.h"
#include "tests/kit/Damaged.h"

namespace {

// Builds 400 command lines by damaging a valid one, then feeds each to ParseOptions with the
// standard streams captured. A line may be refused, which needs a non-zero exit code and some text
// on the error stream, or accepted, in which case the options are held to their ranges. The
// generator has a fixed seed, so every run tries the same lines and a failure can be repeated.
TEST(OptionsRobustnessTest, ADamagedCommandLineIsRefusedWithAMessageOrReadIntoUsableOptions) {
    const std::vector<std::string> valid = {"quiv", "--headless", "--screen", "1080x1920", "--seed", "7", "--region",
                                            "us", "--audio-buffer", "512", "--window", "540x960", "--data-dir", "/tmp/q"};
    // Several values sit at an edge: 63 and 8193 are one outside the buffer range of 64 to 8192,
    // 2147483648 is 2^31 and 18446744073709551616 is 2^64.
    const std::vector<std::string> words = {"", "-", "--", "--screen", "0x0", "99999x99999", "1e9x1", "x", "-1",
                                            "18446744073709551616", "--audio-buffer", "63", "8193", "2147483648", "nan",
                                            "--region", "u", "üs", "--seed", "--window", "--automation",
                                            std::string(100000, '9'), std::string("\xff\xfe", 2)};
    struct Case {
        std::vector<std::string> args;
        std::string what;  // the command line, cut short
    };
    std::vector<Case> cases;
    std::mt19937 rng(81);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> args = valid;
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) {
            // Never picks 0, the program name. With the 14 valid words this gives 1 to 13; it
            // needs at least two words, or the modulo would be by zero.
            const size_t at = 1 + rng() % (args.size() - 1);
            switch (rng() % 4) {
                case 0: args[at] = words[rng() % words.size()]; break;
                case 1: args.insert(args.begin() + long(at), words[rng() % words.size()]); break;
                case 2: args.erase(args.begin() + long(at)); break;
                default: args.resize(at); break;
            }
            // A cut at 1 leaves only the program name, so a word is added back for the next round.
            if (args.size() < 2) args.push_back("--headless");
        }
        std::string line;
        for (const auto& a : args) line += a + " ";
        // The text is built before args is moved from, and cut because one of the words has 100000
        // characters.
        cases.push_back({std::move(args), line.substr(0, 300)});
    }
    robust::Sweep(cases, [](const Case& c, robust::Tally& tally) {
        std::vector<const char*> argv;
        for (const auto& a : c.args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        auto* oldOut = std::cout.rdbuf(out.rdbuf());
        auto* oldErr = std::cerr.rdbuf(err.rdbuf());
        const app::ParseResult r = app::ParseOptions(int(argv.size()), argv.data());
        // Restored before the checks, so that their messages are not swallowed and no stream keeps
        // a buffer that is about to be destroyed.
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        tally.Count(r.options.has_value());
        if (!r.options) {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_FALSE(err.str().empty());
            return;
        }
        const app::Options& o = *r.options;
        for (const app::Size s : {o.screen, o.window}) EXPECT_TRUE(s.w >= 1 && s.w <= 99999 && s.h >= 1 && s.h <= 99999);
        // The last part is true only for powers of two: 512 & 511 is 0, while 96 & 95 is 64.
        EXPECT_TRUE(o.audioBuffer >= 64 && o.audioBuffer <= 8192 && (o.audioBuffer & (o.audioBuffer - 1)) == 0);
        if (o.region) {
            EXPECT_EQ(o.region->size(), 2u);
            // The cast matters because isupper is undefined for negative values, which a plain
            // char can hold.
            for (char ch : *o.region) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)));
        }
        EXPECT_FALSE(o.headless && o.automation);
    });
}

}  // namespace
