#include "app/store/ink.h"

namespace kelvra::app {

CommandKinds ink_command_kinds() { return {}; }

}  // namespace kelvra::app
