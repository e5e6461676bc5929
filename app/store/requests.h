#pragma once

// Background requests of a notebook: tutor questions, guides and recognition.

#include "app/store/command_frame.h"

namespace kelvra::app {

CommandKinds request_command_kinds();

}  // namespace kelvra::app
