#pragma once

// Expression and question drafts: saving, recovering and clearing them with their history.

#include "app/store/command_frame.h"

namespace kelvra::app {

CommandKinds draft_command_kinds();

}  // namespace kelvra::app
