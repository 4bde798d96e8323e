// The protocol's line bound: an input with no line end (a script of /dev/zero)
// is answered once at the bound and read on without being kept.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "app/Automation.h"

namespace {

// `length` bytes of 'z' and then the end, or no end at all; counts what was read.
class EndlessBuf : public std::streambuf {
public:
    explicit EndlessBuf(size_t length) : left(length) {}
    size_t taken = 0;

protected:
    int_type underflow() override {
        if (left == 0) return traits_type::eof();
        const size_t n = std::min(left, sizeof chunk);
        std::fill(chunk, chunk + n, 'z');
        setg(chunk, chunk, chunk + n);
        left -= n;
        taken += n;
        return traits_type::to_int_type('z');
    }

private:
    size_t left;
    char chunk[4096];
};

TEST(LineReaderTest, ALineOverTheBoundIsAnsweredOnceAndTheRestDropped) {
    constexpr size_t kMax = app::LineReader::kMaxLineBytes;
    struct Case {
        std::string input;
        std::vector<std::string> lines;  // "!" for a line too long
    };
    const std::vector<Case> cases{
        {"a\nb", {"a", "b"}},
        {std::string(kMax, 'x') + "\nnext\n", {std::string(kMax, 'x'), "next"}},
        {std::string(kMax + 1, 'x') + "\nnext\n", {"!", "next"}},
        {std::string(3 * kMax, 'x') + "\n\nlast", {"!", "", "last"}},
        {std::string(2 * kMax, 'x'), {"!"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::istringstream in(cases[i].input);
        app::LineReader reader;
        std::vector<std::string> got;
        bool tooLong = false;
        for (std::string line; reader.Next(in, line, tooLong);) got.push_back(tooLong ? "!" : line);
        EXPECT_EQ(got, cases[i].lines);
    }
    EXPECT_LT(app::LineReader::TooLongAnswer().size(), 100u);
}

TEST(LineReaderTest, AnEndlessLineIsAnsweredAtTheBoundAndNeverKept) {
    EndlessBuf buf(64u << 20);
    std::istream in(&buf);
    app::LineReader reader;
    std::string line;
    bool tooLong = false;
    ASSERT_TRUE(reader.Next(in, line, tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_LT(buf.taken, app::LineReader::kMaxLineBytes + 8192) << "answered as soon as the bound is passed";
    EXPECT_EQ(line.capacity() < 1024, true) << "nothing of it is held";
    EXPECT_FALSE(reader.Next(in, line, tooLong)) << "the rest is read to the end and dropped";
    EXPECT_EQ(buf.taken, size_t(64) << 20);
}

}  // namespace
