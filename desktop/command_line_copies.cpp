#include "desktop/command_line_copies.h"

#include <filesystem>

#include "app/copy/copies_on_disk.h"
#include "app/json/copy_json.h"
#include "core/json/codec.h"
#include "core/text/utf8.h"

namespace kelvra::desktop {

bool is_copy_file_argument(std::string_view argument) {
  if (!core::is_valid_utf8(argument) || !argument.starts_with('/')) return false;
  const std::string_view name = argument.substr(argument.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // ".kelvra" is a hidden file without an extension, not an extension alone.
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == kCopyFileExtension;
}

void take_command_line_copies(std::span<const std::string> arguments, OpenedCopies& copies,
                              const CopyOpenedEmitter& emit) {
  for (const std::string& argument : arguments) {
    if (!is_copy_file_argument(argument)) continue;
    const app::Result<app::OpenedCopyFile> taken = app::copy_take_opened_file(std::filesystem::path(argument));
    if (!taken) continue;
    const core::JsonBox record = core::write_json_box(app::TakenCopy{taken->id, taken->name});
    copies.queue(record);
    emit(record);
  }
}

}  // namespace kelvra::desktop
