#pragma once

// The SQL layer's own: the name of the file layer a copy's source connection
// is opened with, registered with SQLite on the first call.

namespace kelvra::app {

const char* store_copy_source_vfs_name();

}  // namespace kelvra::app
