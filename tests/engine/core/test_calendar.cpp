/*
 * Checks how dates are written and parsed in each culture, how the culture and region are chosen,
 * and how days and seconds are counted. The format tests look a culture up by name and pass it in,
 * while the selection tests go through the environment and the overrides, which belong to the
 * whole process. An override outranks the environment until it is cleared with nullopt, so the
 * fixture clears all of them after each test.
 */
#include "engine/core/Calendar.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/kit/Env.h"
#include "tests/kit/QuietLog.h"

namespace {
using engine::DateTime;
namespace Calendar = engine::Calendar;

// Keeps the locale variables and the overrides of the process as they were.
class CalendarTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so an override set halfway through cannot
    // leak into the next test.
    void TearDown() override {
        Calendar::SetCultureOverride(std::nullopt);
        Calendar::SetRegionOverride(std::nullopt);
        Calendar::SetNowOverride(std::nullopt);
    }
    // Null unsets a variable while "" sets it to an empty value, two cases the culture test tells
    // apart. All three are set on each call, so neither the previous case nor the developer's own
    // locale shows through.
    void SetLocale(const char* all, const char* time, const char* lang) const {
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        lcAll.Set(value(all));
        lcTime.Set(value(time));
        langVar.Set(value(lang));
    }

    kit::QuietLog quiet;
    kit::ScopedEnv lcAll{"LC_ALL"}, lcTime{"LC_TIME"}, langVar{"LANG"};
};

// A missing culture fails the test but still returns a usable reference, so the caller can go on.
// ASSERT_NE cannot be used here, since it needs a function that returns void.
const engine::Culture& CultureNamed(const char* name) {
    const engine::Culture* c = Calendar::FindCulture(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? *c : Calendar::InvariantCulture();
}

// The edge cases are midnight and noon on the 12-hour clock (hour 0 is 12 AM, hour 12 is 12 PM)
// and padding: ru-RU pads the day but not the hour, zh-CN pads neither, and "C" pads the year to
// four digits, so 987 becomes 0987.
TEST_F(CalendarTest, DateTextOfEachCulture) {
    struct Case {
        const char* culture;
        DateTime value;
        const char* text;
    };
    const std::vector<Case> cases{
        {"en-US", {2026, 12, 23, 15, 19, 52}, "12/23/2026 3:19:52 PM"},
        {"en-US", {2026, 1, 5, 0, 0, 0}, "1/5/2026 12:00:00 AM"},
        {"en-US", {2026, 1, 5, 12, 0, 7}, "1/5/2026 12:00:07 PM"},
        {"en-US", {2026, 1, 5, 11, 59, 59}, "1/5/2026 11:59:59 AM"},
        {"de-DE", {2026, 12, 23, 15, 19, 52}, "23.12.2026 15:19:52"},
        {"de-DE", {2026, 1, 5, 0, 0, 0}, "05.01.2026 00:00:00"},
        {"zh-CN", {2026, 12, 23, 15, 19, 52}, "2026/12/23 15:19:52"},
        {"zh-CN", {2026, 1, 5, 0, 0, 0}, "2026/1/5 0:00:00"},
        {"en-GB", {2026, 12, 23, 15, 19, 52}, "23/12/2026 15:19:52"},
        {"fr-FR", {2026, 1, 5, 9, 3, 4}, "05/01/2026 09:03:04"},
        {"ru-RU", {2026, 1, 5, 9, 3, 4}, "05.01.2026 9:03:04"},
        {"C", {2026, 12, 23, 15, 19, 52}, "12/23/2026 15:19:52"},
        {"C", {987, 1, 5, 0, 0, 0}, "01/05/0987 00:00:00"},
    };
    for (const Case& c : cases) {
        const engine::Culture& culture = CultureNamed(c.culture);
        EXPECT_EQ(Calendar::FormatDateTime(c.value, culture), c.text) << c.culture;
        EXPECT_EQ(Calendar::ParseDateTime(c.text, culture), c.value) << c.culture << " " << c.text;
    }
}

// The values take in a leap day, both ends of the year range (1 and 9999), and hours on either
// side of noon, where a lost AM or PM would shift the result by twelve hours.
TEST_F(CalendarTest, EveryCultureReadsBackWhatItWrites) {
    const std::vector<DateTime> values{{2026, 12, 23, 0, 0, 0},  {2024, 2, 29, 12, 0, 0}, {2000, 1, 1, 23, 59, 59},
                                       {1999, 10, 31, 1, 2, 3},  {9999, 12, 31, 13, 0, 0}, {1, 1, 1, 11, 11, 11}};
    for (const char* name : {"en-US", "en-GB", "fr-FR", "de-DE", "zh-CN", "ru-RU", "C"}) {
        const engine::Culture& culture = CultureNamed(name);
        for (const DateTime& v : values) {
            const std::string text = Calendar::FormatDateTime(v, culture);
            EXPECT_EQ(Calendar::ParseDateTime(text, culture), v) << name << " " << text;
        }
    }
}

TEST_F(CalendarTest, ParserRefusesWhatIsNotADateOfTheCulture) {
    const engine::Culture& us = CultureNamed("en-US");
    // With an AM or PM marker the hour must be 1 to 12, so both 13:00:00 PM and 0:00:00 AM fail,
    // and a time without its marker fails too. Days are checked against the month and year: 2/29
    // is refused in 2025, which is no leap year.
    for (const char* text : {"", "   ", "garbage", "12/23/2026 3:19:52", "13/1/2026 1:00:00 AM", "2/30/2026 1:00:00 AM",
                             "2/29/2025 1:00:00 AM", "12/23/2026 13:00:00 PM", "12/23/2026 0:00:00 AM",
                             "12/23/2026 3:60:00 PM", "12/23/2026 3:19:52 PM extra", "23.12.2026 15:19:52",
                             "12-23-2026 3:19:52 PM", "12/23/ 3:19:52 PM", "12/23/2026 3:19:52 XM", "0/1/2026",
                             "12/23/20261 3:19:52 PM", "12/23/0 3:19:52 PM"}) {
        EXPECT_EQ(Calendar::ParseDateTime(text, us), std::nullopt) << '"' << text << '"';
    }
    const engine::Culture& de = CultureNamed("de-DE");
    // A 24-hour culture refuses a PM marker even when the rest is valid, and its last hour is 23.
    for (const char* text : {"12/23/2026 3:19:52 PM", "23.12.2026 15:19:52 PM", "32.12.2026 15:19:52", "23.12.2026 24:00:00"})
        EXPECT_EQ(Calendar::ParseDateTime(text, de), std::nullopt) << '"' << text << '"';
}

TEST_F(CalendarTest, ParserToleratesSpacingCaseAndAMissingTime) {
    const engine::Culture& us = CultureNamed("en-US");
    const DateTime pm{2026, 12, 23, 15, 19, 52};
    EXPECT_EQ(Calendar::ParseDateTime("  12/23/2026 3:19:52 pm  ", us), pm);
    EXPECT_EQ(Calendar::ParseDateTime("12/23/2026  03:19:52  PM", us), pm);
    // A date without a time reads as midnight.
    EXPECT_EQ(Calendar::ParseDateTime("12/23/2026", us), (DateTime{2026, 12, 23, 0, 0, 0}));
    EXPECT_EQ(Calendar::ParseDateTime("2/29/2024 12:30:00 am", us), (DateTime{2024, 2, 29, 0, 30, 0}));
}

// LC_ALL outranks LC_TIME, which outranks LANG. An unlisted country falls back to a culture of the
// same language (de_AT gives de-DE), while an unknown language gives the empty name. POSIX in
// LC_ALL also gives the empty name and does not fall through to LANG.
TEST_F(CalendarTest, CultureFollowsTheProcessLocale) {
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        const char* culture;
    };
    const std::vector<Case> cases{
        {nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr-FR"},
        {"zh_CN.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "zh-CN"},
        {"", "", "en_GB.UTF-8", "en-GB"},  // empty counts as unset
        {nullptr, nullptr, "de_AT.UTF-8", "de-DE"},
        {nullptr, nullptr, "en_AU.UTF-8", "en-US"},
        {nullptr, nullptr, "ru_RU.UTF-8", "ru-RU"},
        {nullptr, nullptr, "sr_RS@latin", ""},
        {nullptr, nullptr, "ja_JP.UTF-8", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {"POSIX", nullptr, "de_DE.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SetLocale(c.all, c.time, c.lang);
        // The expected name changes with each case inside one process, so the culture has to be
        // worked out from the current environment and not remembered from the first call.
        EXPECT_EQ(Calendar::CurrentCulture().Name, c.culture)
            << (c.all ? c.all : "-") << " " << (c.time ? c.time : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(CalendarTest, CultureOverride) {
    SetLocale(nullptr, nullptr, "en_US.UTF-8");
    const DateTime midnight{2026, 12, 23, 0, 0, 0};
    EXPECT_EQ(Calendar::FormatDateTime(midnight), "12/23/2026 12:00:00 AM");
    EXPECT_TRUE(Calendar::SetCultureOverride("de-DE"));
    EXPECT_EQ(Calendar::FormatDateTime(midnight), "23.12.2026 00:00:00");
    EXPECT_EQ(Calendar::ParseDateTime("23.12.2026 00:00:00"), midnight);
    // An override may be spelled as a culture name or as a locale name with an encoding.
    EXPECT_TRUE(Calendar::SetCultureOverride("zh_CN.UTF-8"));
    EXPECT_EQ(Calendar::CurrentCulture().Name, "zh-CN");

    engine::LogCapture log;
    // A refused name is logged and leaves the earlier override, zh-CN, in force.
    EXPECT_FALSE(Calendar::SetCultureOverride("xx-YY"));
    EXPECT_TRUE(log.Contains("xx-YY"));
    EXPECT_EQ(Calendar::CurrentCulture().Name, "zh-CN");

    Calendar::SetCultureOverride(std::nullopt);
    EXPECT_EQ(Calendar::CurrentCulture().Name, "en-US");
    // A stored text of another culture does not parse: the caller decides what that means.
    EXPECT_EQ(Calendar::ParseDateTime("23.12.2026 00:00:00"), std::nullopt);
}

// The region is the two letters after the underscore, with any encoding or @ suffix dropped. A
// bare language or a numeric area such as 419 gives none.
TEST_F(CalendarTest, RegionFromTheLocaleOrTheOverride) {
    struct Case {
        const char* lang;
        const char* region;
    };
    for (const Case c : std::vector<Case>{{"en_US.UTF-8", "US"},
                                          {"ru_RU", "RU"},
                                          {"sr_RS@latin", "RS"},
                                          {"de", ""},
                                          {"C.UTF-8", ""},
                                          {"es_419.UTF-8", ""},
                                          {"", ""}}) {
        SetLocale(nullptr, nullptr, c.lang);
        EXPECT_EQ(Calendar::Region(), c.region) << c.lang;
    }

    SetLocale(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_TRUE(Calendar::SetRegionOverride("ru"));
    EXPECT_EQ(Calendar::Region(), "RU");
    engine::LogCapture log;
    // The last entry is two Cyrillic letters, which take four bytes in UTF-8. Only two ASCII
    // letters make a region, and each refusal keeps RU and logs one error, hence the count of five
    // below.
    for (const char* bad : {"RUS", "R", "", "R1", "ру"}) {
        EXPECT_FALSE(Calendar::SetRegionOverride(bad)) << bad;
        EXPECT_EQ(Calendar::Region(), "RU");
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 5u);
    EXPECT_TRUE(log.Contains("\"RUS\""));
    Calendar::SetRegionOverride(std::nullopt);
    EXPECT_EQ(Calendar::Region(), "US");
}

TEST_F(CalendarTest, NowOverrideAndDayArithmetic) {
    Calendar::SetNowOverride(DateTime{2026, 12, 31, 23, 59, 59});
    EXPECT_EQ(Calendar::Now(), (DateTime{2026, 12, 31, 23, 59, 59}));
    EXPECT_EQ(Calendar::Today(), (DateTime{2026, 12, 31, 0, 0, 0}));

    struct Case {
        DateTime from, to;
        double days;
    };
    // 2024 is a leap year, so February 28 to March 1 is two days. The last case is 26 years of 365
    // days plus 7 leap days, 9497.
    for (const Case& c : std::vector<Case>{{{2026, 12, 31, 0, 0, 0}, {2027, 1, 1, 0, 0, 0}, 1.0},
                                           {{2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2.0},
                                           {{2026, 12, 23, 0, 0, 0}, {2026, 12, 23, 12, 0, 0}, 0.5},
                                           {{2026, 12, 24, 0, 0, 0}, {2026, 12, 23, 0, 0, 0}, -1.0},
                                           {{1969, 12, 31, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, 1.0},
                                           {{2000, 1, 1, 0, 0, 0}, {2026, 1, 1, 0, 0, 0}, 9497.0}}) {
        EXPECT_DOUBLE_EQ(engine::DaysBetween(c.from, c.to), c.days);
    }
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}).SecondsSinceEpoch(), 0);
    // Negative seconds need division that rounds down: -1 is the last second of 1969-12-31, and
    // -86401 the last second of the day before. The largest value is the last second of year 9999.
    for (const int64_t s : {int64_t(0), int64_t(-1), int64_t(-86401), int64_t(1798038000), int64_t(253402300799)})
        EXPECT_EQ(DateTime::FromSecondsSinceEpoch(s).SecondsSinceEpoch(), s);
    EXPECT_EQ(DateTime::FromSecondsSinceEpoch(-1), (DateTime{1969, 12, 31, 23, 59, 59}));

    // From here the real clock answers, so only a valid date and a lower bound on the year can be
    // checked.
    Calendar::SetNowOverride(std::nullopt);
    EXPECT_TRUE(Calendar::Now().IsValid());
    EXPECT_GE(Calendar::Now().Year, 2024);
}

}  // namespace
