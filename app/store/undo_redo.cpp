#include "app/store/undo_redo.h"

namespace kelvra::app {

CommandKinds undo_redo_command_kinds() { return {}; }

}  // namespace kelvra::app
