#include "app/store/requests.h"

namespace kelvra::app {

CommandKinds request_command_kinds() { return {}; }

}  // namespace kelvra::app
