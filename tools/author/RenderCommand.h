// quiv-author render: renders a mix file (.quivmix) offline into a sound file,
// equal to the recording it was saved with, to the sample (tools/author/MixRender.h).
//
//   quiv-author render take.quivmix --out again.flac
#pragma once
#include <string>

namespace author {

// 0 on success (warnings, such as a beat gone from the catalogue, on standard error); 1 with a message.
int RunRender(const std::string& mixPath, const std::string& out);

}  // namespace author
