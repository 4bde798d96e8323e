// CommandReader: the protocol's lines read on a thread of their own, for hosts
// that must not wait on their input: the window draws between lines, and both
// hosts see a stop signal while no line comes. A blocked read cannot be
// interrupted, so the thread is detached and owns everything it touches: the
// queue, and a script file when there is one.
//
//   app::CommandReader reader;                     // standard input
//   std::string line; bool tooLong;
//   if (reader.Wait(line, tooLong, std::chrono::milliseconds(50))) ...run it...
//   else if (reader.Ended()) ...the input is over...
#pragma once
#include <chrono>
#include <istream>
#include <memory>
#include <string>

namespace app {

class CommandReader {
public:
    explicit CommandReader(std::shared_ptr<std::istream> script = nullptr);  // none: standard input
    // The next line, if one has come; tooLong (with `line` empty) for a line over the protocol's bound.
    bool Next(std::string& line, bool& tooLong);
    // The same, waiting up to `timeout` for one.
    bool Wait(std::string& line, bool& tooLong, std::chrono::milliseconds timeout);
    bool Ended();  // the input is over and every line of it taken

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace app
