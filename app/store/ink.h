#pragma once

// Ink: pen strokes and the source revisions that make them active.

#include "app/store/command_frame.h"

namespace kelvra::app {

CommandKinds ink_command_kinds();

}  // namespace kelvra::app
