#pragma once

// Removing a file of hundreds of megabytes takes as long as freeing its
// blocks. Where a person waits on the removal (a copy called off), the name
// goes at once and the blocks are freed on a blocking thread of the run time
// (`lane`), so nothing is left to see and the answer does not wait. The run
// time waits for that work before it ends. Without a lane the blocks are
// freed before the call returns.

#include <filesystem>

namespace boost::asio {
class thread_pool;
}  // namespace boost::asio

namespace kelvra::app {

// The file's name is gone when this returns; a link is removed, never
// followed. A missing file changes nothing.
void unlink_in_background(const std::filesystem::path& file, boost::asio::thread_pool* lane);

// The folder is renamed to `aside` (a new name on the same file system,
// where a later prune can find it should the process end first) and removed
// with all it holds on `lane`; when it cannot be renamed it is removed here.
void remove_folder_in_background(const std::filesystem::path& folder, const std::filesystem::path& aside,
                                 boost::asio::thread_pool* lane);

}  // namespace kelvra::app
