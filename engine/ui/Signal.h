// Signal: the UI pieces' name for an engine Event (see engine/core/Event.h).
#pragma once
#include "engine/core/Event.h"

namespace engine {

template <class... Args>
using Signal = Event<Args...>;

}  // namespace engine
