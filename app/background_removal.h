#pragma once

// Removing a file of hundreds of megabytes takes as long as freeing its
// blocks. Where a person waits on the removal (a copy called off), the name
// goes at once and the blocks are freed on a thread of its own, so nothing
// is left to see and the answer does not wait.

#include <filesystem>

namespace kelvra::app {

// The file's name is gone when this returns; a link is removed, never
// followed. A missing file changes nothing.
void unlink_in_background(const std::filesystem::path& file);

// The folder is renamed to `aside` (a new name on the same file system,
// where a later prune can find it should the process end first) and removed
// with all it holds on a thread of its own; when it cannot be renamed it is
// removed here.
void remove_folder_in_background(const std::filesystem::path& folder, const std::filesystem::path& aside);

}  // namespace kelvra::app
