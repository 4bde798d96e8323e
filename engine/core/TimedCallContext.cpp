/*
 * Holds a borrowed pointer to the running call's context, which must outlive its publication here.
 */
#include "engine/core/TimedCallContext.h"

namespace engine {
namespace {
const TimedCallContext* current = nullptr;
}
const TimedCallContext* CurrentTimedCall() { return current; }
void SetCurrentTimedCall(const TimedCallContext* context) { current = context; }
}  // namespace engine
