#include "app/store/math_revisions.h"

namespace kelvra::app {

CommandKinds math_revision_command_kinds() { return {}; }

}  // namespace kelvra::app
