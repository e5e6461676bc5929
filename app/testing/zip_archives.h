#pragma once

// Archives for tests of the ZIP reader and of copy files, written by the
// program's own writer.

#include <filesystem>
#include <string>
#include <vector>

#include "app/zip/zip_writer.h"
#include "app/testing/must.h"

namespace kelvra::app::testing {

struct ZipTestMember {
  std::string name;
  std::string bytes;
};

inline void write_zip_members(ZipSink& sink, const std::vector<ZipTestMember>& members) {
  ZipWriter writer(sink);
  for (const ZipTestMember& member : members) {
    must(writer.begin_member(member.name));
    must(writer.write(member.bytes));
  }
  must(writer.finish());
}

inline void write_zip_archive(const std::filesystem::path& path, const std::vector<ZipTestMember>& members) {
  const auto sink = must(open_zip_file_sink(path));
  if (sink) write_zip_members(*sink, members);
}

}  // namespace kelvra::app::testing
