#pragma once

// The current polynomial mathematics of a notebook and its revisions.

#include "app/store/command_frame.h"

namespace kelvra::app {

CommandKinds math_revision_command_kinds();

}  // namespace kelvra::app
