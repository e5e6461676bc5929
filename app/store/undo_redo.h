#pragma once

// Undo and redo: moving a notebook's editing head along its recorded actions.

#include "app/store/command_frame.h"

namespace kelvra::app {

CommandKinds undo_redo_command_kinds();

}  // namespace kelvra::app
