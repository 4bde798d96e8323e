// A writer killed with SIGKILL in the middle of its work, for crash-safety
// tests. The child writes generation after generation forever and reports
// each finished one; after a few have finished, it is killed at a moment
// spread over the next one (`fraction` of the last generation's time), so
// rounds with fractions 0, 1/n, 2/n ... cover a whole write on any machine.
//
//   kit::Killed k = kit::KillWriterDuring(2, double(round) / kKills, [&](const kit::Finished& finished) {
//       for (int g = 1;; ++g) { SaveEverything(g); finished(g); }
//   });
//   ASSERT_TRUE(k.error.empty()) << k.error;
//   // now load: the values are those of generation k.last or k.last + 1
#pragma once
#include <functional>
#include <string>

namespace kit {

// Called by the writer after each generation it finished.
using Finished = std::function<void(int generation)>;

struct Killed {
    int last = 0;       // the last generation the writer reported finished
    std::string error;  // empty when the writer was started, ran and was killed as planned
};

// Runs `writeForever` in a forked child (which must never return) and kills it
// once `warmGenerations` have finished, `fraction` of a generation later.
Killed KillWriterDuring(int warmGenerations, double fraction, const std::function<void(const Finished&)>& writeForever);

}  // namespace kit
