#include "app/store/drafts.h"

namespace kelvra::app {

CommandKinds draft_command_kinds() { return {}; }

}  // namespace kelvra::app
