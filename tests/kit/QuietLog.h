// Keeps the log off the terminal for as long as it lives, and keeps what was
// said: tests that provoke errors on purpose read them from `capture` instead.
// Guards nest; the echo comes back when the outermost one ends.
//
//   kit::QuietLog quiet;  ...  EXPECT_TRUE(quiet.capture.Contains("bad pitch"));
#pragma once
#include "engine/core/Log.h"

namespace kit {

class QuietLog {
public:
    QuietLog() {
        if (Depth()++ == 0) engine::Log::SetEcho(false);
    }
    ~QuietLog() {
        if (--Depth() == 0) engine::Log::SetEcho(true);
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    engine::LogCapture capture;

private:
    static int& Depth() {
        static int depth = 0;
        return depth;
    }
};

}  // namespace kit
