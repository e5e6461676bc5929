#pragma once

// Copy files for tests, good and hostile: a good copy in pieces (manifest
// and members) that a case changes before it is written, patches of the
// written archive's headers, and the table of copies every reader refuses.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/copy/copy_file.h"
#include "app/document/ids.h"
#include "app/store/notebook_store.h"
#include "app/testing/must.h"
#include "app/testing/temp_folder.h"
#include "app/testing/zip_archives.h"
#include "core/text/sha256.h"

namespace kelvra::app::testing {

std::string read_file(const std::filesystem::path& path);

void write_file(const std::filesystem::path& path, const std::string& bytes);

// The bytes of an empty notebook store, made once.
const std::string& store_bytes();

using Member = ZipTestMember;

// A copy file in pieces: its manifest and its members, the manifest's own
// member written from `first` unless `manifest_text` replaces it.
struct Parts {
  First first;
  std::vector<Member> payload;
  std::string manifest_text;
  std::size_t manifest_at = 0;  // its place among the members
};

CopyEntry entry_of(const Member& member);

Parts good_parts(const std::string& database = store_bytes(), const Made& account = {"acc-1", "Ana"});

std::string archive_of(const Parts& parts);

// Our archives end with a plain end record; these patch their headers.
std::uint32_t get32(const std::string& bytes, std::size_t at);
void put(std::string& bytes, std::size_t at, std::uint64_t value, int width);
std::size_t central_entry(const std::string& bytes, std::size_t index);
std::size_t local_header(const std::string& bytes, std::size_t index);

// Makes member `index` declare `size` bytes: ZIP64 sizes in its central
// entry (the directory grows by the extra field) and in its local header.
void declare_size(std::string& bytes, std::size_t index, std::uint64_t size);

using FailureKind = CopyReadFailureKind;

struct HostileCase {
  const char* name;
  std::function<void(Parts&)> change_parts;
  std::function<void(std::string&)> change_bytes;
  // What verifying and then opening for restore answer; no value: accepted.
  std::optional<FailureKind> verified;
  std::optional<FailureKind> opened;
};

// Payload member `index` replaced by `bytes`, its entry fixed to match.
std::function<void(Parts&)> member_replaced(std::size_t index, std::string bytes);

// `depth` objects {"a":…} around 1, or `depth` arrays around 1: far past
// what any reader nests, and deep enough to exhaust a recursive one.
std::string nested_objects(std::size_t depth);
std::string nested_arrays(std::size_t depth);
inline constexpr std::size_t kHostileNesting = 100'000;

std::vector<HostileCase> hostile_cases();

}  // namespace kelvra::app::testing
