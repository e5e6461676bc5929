/*
 * Makes a copy archive, reads its manifest, and checks or opens it again. Making builds the
 * database and JSON texts first, because the manifest goes in as the first member and must already
 * hold the length and SHA-256 of every member after it. Verifying and restoring run the same
 * check_copy over one open descriptor; the Extraction pointer alone decides whether the contents
 * are also kept. Failures split in two on the reading side: CopyReadFailure speaks of the file,
 * AppError of the machine. Temporary work sits in a work folder that copy_make_file removes
 * itself, while copy_open_for_restore hands its own to the caller on success.
 */
#include "app/copy/copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/background_removal.h"
#include "app/zip/archive_errors.h"
#include "app/zip/zip_reader.h"
#include "app/zip/zip_writer.h"
#include "app/file_descriptor.h"
#include "app/document/ids.h"
#include "app/store/notebook_store.h"
#include "core/json/parse.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

// Owner only, as the work folder and the database extracted into it hold an account's contents.
constexpr mode_t kCopyWorkFolderMode = 0700;
constexpr mode_t kCopyWorkFileMode = 0600;
constexpr std::string_view kCopyManifestMissing = "The copy has no first entry.";

// The second field stays empty for Broken and Newer; check_copy fills it only for OtherAccount,
// with the account name to show.
CopyReadFailure copy_broken() { return CopyReadFailure{CopyReadFailureKind::Broken, {}}; }
CopyReadFailure copy_newer() { return CopyReadFailure{CopyReadFailureKind::Newer, {}}; }

// A view of the same bytes, not a copy: the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Copy files are opened never through a symbolic link, and only a regular
// file is read (a pipe or a device could block forever).
int open_copy_for_reading(const fs::path& path) {
  // O_NONBLOCK makes opening a pipe without a writer return at once, so that check_opened_copy
  // gets to refuse it. O_NOFOLLOW covers the last part of the path only; links among its parent
  // folders are still followed.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

// Takes the result of open as it came: a negative fd is answered from errno, so no other system
// call may come between the two.
Result<void> check_opened_copy(int fd) {
  if (fd < 0) return std::unexpected(copy_io_error_from_errno());
  struct stat file {};
  if (::fstat(fd, &file) != 0) return std::unexpected(copy_io_error_from_errno());
  // A folder also opens read-only without an error, so it is refused here along with pipes and
  // devices. Asking the descriptor rather than the path means the file checked is the one read
  // later.
  if (!S_ISREG(file.st_mode)) return std::unexpected(copy_io_error(std::make_error_code(std::errc::invalid_argument)));
  return {};
}

// Reading a JSON member whose bytes are not JSON gives null; one nested
// past the readers' limit was built to break them, and the copy is broken.
std::expected<nlohmann::json, CopyReadFailure> read_json_member(std::string_view text) {
  auto value = core::parse_json_value(text);
  if (value) return std::move(*value);
  if (core::json_error_is_too_deep(value.error())) return std::unexpected(copy_broken());
  return nlohmann::json(nullptr);
}

// Used on paths that already have a failure to answer, so an error in removing must neither throw
// nor replace it.
void remove_folder_quietly(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// What the one pass keeps when it extracts: the database goes to `database`,
// the learning and readings texts into the opened copy.
struct Extraction {
  // Must name a file that does not exist yet, since take_entry creates it with O_EXCL.
  fs::path database;
  std::string learning;
  std::string readings;
};

// The payload entries must be exactly the four members, in member order.
bool entries_are_the_payload(const First& first) {
  // Comparing the counts first keeps the index within kCopyPayloadMembers below.
  if (first.entries.size() != std::size(kCopyPayloadMembers)) return false;
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    const CopyEntry& entry = first.entries[i];
    if (entry.name != kCopyPayloadMembers[i]) return false;
    // The JSON members are bounded because learning and readings are gathered whole in memory; the
    // database is exempt, as it is streamed to disk in chunks.
    if (entry.name != kCopyDatabaseMember && entry.bytes > kCopyJsonMemberLimit) return false;
  }
  return true;
}

// Hashes (and, with `extraction`, keeps) one payload member.
// A failure of the reading side is the file's (`broken`); one of writing
// the extracted database is the machine's.
std::expected<void, CopyOpenFailure> take_entry(const ZipReader& reader, const CopyEntry& entry,
                                                std::vector<std::uint8_t>& buffer, Extraction* extraction) {
  const auto index = reader.find(entry.name);
  if (!index) return std::unexpected(copy_broken());
  std::optional<FileDescriptor> out;
  std::string* kept = nullptr;
  if (extraction != nullptr) {
    // The settings member matches none of these branches: it is hashed and checked like the
    // others, but its text is not kept.
    if (entry.name == kCopyDatabaseMember) {
      out.emplace(::open(extraction->database.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         kCopyWorkFileMode));
      if (out->get() < 0) return std::unexpected(copy_io_error_from_errno());
    } else if (entry.name == kCopyLearningMember) {
      kept = &extraction->learning;
    } else if (entry.name == kCopyReadingsMember) {
      kept = &extraction->readings;
    }
  }
  core::Sha256Stream hash;
  // A failed write stops read_member through the same error channel as a damaged member. This
  // holds the write's own error so the two can be told apart afterwards.
  std::optional<AppError> write_failure;
  auto read = reader.read_member(*index, buffer, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    hash.add(chunk);
    if (kept != nullptr) kept->append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (out) {
      if (const int failed = write_every_byte(out->get(), chunk); failed != 0) {
        write_failure = copy_io_error(std::error_code(failed, std::generic_category()));
        return std::unexpected(*write_failure);
      }
    }
    return {};
  });
  // Must be looked at before `read`, which has failed too when a write did; the other way round, a
  // full disk would be reported as a broken copy.
  if (write_failure) return std::unexpected(std::move(*write_failure));
  if (!read) return std::unexpected(copy_broken());
  // Closing can still report a write that failed late, so it counts as a failure of the machine
  // and not of the copy.
  if (out && !out->close()) return std::unexpected(copy_io_error_from_errno());
  // The digest is known only after the last chunk, when the database is already on disk. Extracted
  // contents therefore mean nothing until this passes, and the caller removes the work folder when
  // it does not.
  if (hash.finish() != entry.sha256) return std::unexpected(copy_broken());
  return {};
}

// Every check of a copy file, in order, over the open descriptor; the first
// that fails decides.
std::expected<First, CopyOpenFailure> check_copy(int fd, std::string_view account_id, Extraction* extraction) {
  auto reader = ZipReader::open(fd);
  if (!reader) return std::unexpected(copy_broken());
  const auto& members = reader->members();
  // The manifest must be the very first member, and its declared size is held to the limit before
  // any of its text is read into memory.
  if (members.empty() || members[0].name != kCopyManifestMember || !members[0].plain ||
      members[0].size > kCopyManifestLimit) {
    return std::unexpected(copy_broken());
  }
  auto text = reader->read_member_text(0, kCopyManifestLimit);
  if (!text) return std::unexpected(copy_broken());
  const auto parsed = core::parse_json_value(*text);
  if (!parsed || !parsed->is_object()) return std::unexpected(copy_broken());
  const nlohmann::json& manifest = *parsed;
  const auto format = manifest.find("format");
  // Negative and fractional numbers, 1.0 included, are not unsigned integers to the JSON library
  // and make the copy broken.
  if (format == manifest.end() || !format->is_number_unsigned()) return std::unexpected(copy_broken());
  // The format is judged on the raw JSON before the full manifest is read. A later format may have
  // fields the reader below refuses, and would then be called broken instead of newer.
  if (format->get<std::uint64_t>() > kCopyFormat) return std::unexpected(copy_newer());
  auto first = wire_read_copy_manifest_value(manifest);
  if (!first) return std::unexpected(copy_broken());
  if (first->store > kNotebookStoreVersion) return std::unexpected(copy_newer());
  // The one added is the manifest, which does not list itself: four payload entries need exactly
  // five members, so an extra member in the archive is refused.
  if (members.size() != first->entries.size() + 1 || !entries_are_the_payload(*first)) {
    return std::unexpected(copy_broken());
  }
  // The manifest cannot state its own size, so the archive's figure is used for it; the other
  // sizes come from the manifest's entries. This runs before any payload is read or extracted.
  std::vector<ZipExpectedMember> expected{{kCopyManifestMember, members[0].size}};
  for (const CopyEntry& entry : first->entries) expected.push_back({entry.name, entry.bytes});
  if (!reader->check_members(expected)) return std::unexpected(copy_broken());
  std::vector<std::uint8_t> buffer = copy_new_chunk_buffer();
  for (const CopyEntry& entry : first->entries) {
    if (auto taken = take_entry(*reader, entry, buffer, extraction); !taken) return std::unexpected(taken.error());
  }
  // Compared last, so OtherAccount is answered only for a copy whose every digest matched; a
  // damaged copy of another account is Broken. When extracting, the database has been written by
  // this point and the caller must remove it.
  if (first->account.id != account_id) {
    return std::unexpected(CopyReadFailure{CopyReadFailureKind::OtherAccount, first->account.shown});
  }
  return std::move(*first);
}

}  // namespace

// Drops everything but ASCII digits and hyphens, so a slash or a dot in the day cannot reach the
// file name: "../12" leaves "12". The limit counts characters kept, not characters read, and an
// empty day gives an empty text.
std::string file_name_day(std::string_view day) {
  std::string kept;
  for (const char c : day) {
    if (kept.size() == kCopyFileNameDayChars) break;
    if ((c >= '0' && c <= '9') || c == '-') kept += c;
  }
  return kept;
}

std::string copy_default_file_name(std::string_view day) {
  return std::string(kCopyFileNamePrefix) + file_name_day(day) + std::string(kCopyFileNameSuffix);
}

// The vector has the chunk's full size, not just its capacity, because the read loops pass
// buffer.size() as the length to read.
std::vector<std::uint8_t> copy_new_chunk_buffer() { return std::vector<std::uint8_t>(kCopyStreamChunkBytes, 0); }

// Writes the manifest, the database and then the JSON members in the order given. Nothing here
// compares `first` with the bytes written, so it must already describe exactly these contents in
// this order, and the database must not change after it was hashed. A failure or a cancel can
// leave a partial target, which the caller removes.
Result<void> copy_write_archive(const fs::path& target, const First& first, const fs::path& database,
                                std::span<const CopyJsonMember> json_members, const std::atomic<bool>& cancel) {
  // Encoded before the target is opened, so a manifest that cannot be written leaves no file
  // behind.
  auto manifest = wire_write_copy_manifest_json(first);
  if (!manifest) return std::unexpected(invalid_data_error());
  auto sink = open_zip_file_sink(target);
  if (!sink) return std::unexpected(std::move(sink.error()));
  ZipWriter writer(**sink);
  if (auto begun = writer.begin_member(kCopyManifestMember); !begun) return begun;
  if (auto written = writer.write(*manifest); !written) return written;

  if (auto begun = writer.begin_member(kCopyDatabaseMember); !begun) return begun;
  FileDescriptor source(::open(database.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return std::unexpected(copy_io_error_from_errno());
  std::vector<std::uint8_t> buffer = copy_new_chunk_buffer();
  while (true) {
    // Looked at once per chunk, so a cancel waits for at most one chunk to be read and written.
    if (cancel.load()) return std::unexpected(copy_canceled_error());
    const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(copy_io_error_from_errno());
    }
    if (n == 0) break;
    if (auto written = writer.write(std::span(buffer).first(static_cast<std::size_t>(n))); !written) return written;
  }

  for (const CopyJsonMember& member : json_members) {
    if (auto begun = writer.begin_member(member.name); !begun) return begun;
    if (auto written = writer.write(as_bytes(member.bytes)); !written) return written;
  }
  // The last point at which a cancel counts; once finish begins, the archive is completed.
  if (cancel.load()) return std::unexpected(copy_canceled_error());
  return writer.finish();
}

namespace {

// Compact JSON of a value a copy carries; a text that is not UTF-8 cannot be
// written.
Result<std::string> encode_copy_member(const nlohmann::json& value) {
  try {
    // With its default settings dump throws on invalid UTF-8; the catch turns that into an
    // ordinary error result.
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return std::unexpected(invalid_data_error());
  }
}

// The entry of the database file: its length and digest, read in chunks;
// the cancel flag is looked at before every chunk.
Result<CopyEntry> hash_database_file(const fs::path& database, const std::atomic<bool>& cancel) {
  // O_NOFOLLOW here, too: the digest must be of the file itself and not of one a link points to.
  const FileDescriptor source(::open(database.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (source.get() < 0) return std::unexpected(copy_io_error_from_errno());
  std::vector<std::uint8_t> buffer = copy_new_chunk_buffer();
  core::Sha256Stream hash;
  std::uint64_t bytes = 0;
  // A file of two and a half chunks takes four reads: two full, one half, and one of 0 bytes that
  // ends the loop. An empty file ends at the first read, with length 0 and the digest of no bytes.
  for (;;) {
    if (cancel) return std::unexpected(copy_canceled_error());
    const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(copy_io_error_from_errno());
    }
    if (n == 0) break;
    hash.add(std::span(buffer).first(static_cast<std::size_t>(n)));
    // Counted from the bytes hashed rather than asked of the file system, so the length and the
    // digest describe the same read.
    bytes += static_cast<std::uint64_t>(n);
  }
  return CopyEntry{std::string(kCopyDatabaseMember), bytes, hash.finish()};
}

// Does the making inside a work folder that already exists and leaves its removal to
// copy_make_file, so each early return here needs no cleanup of it.
Result<MadeCopy> make_in_work_folder(const CopyMakeInputs& inputs, const fs::path& work,
                                     const std::atomic<bool>& cancel) {
  const fs::path database = work / kCopyDatabaseMember;
  auto store = store_make_copy_database(inputs.database_path, database.string(), inputs.with_photographs, cancel,
                                        inputs.removal_lane);
  if (!store) return std::unexpected(std::move(store.error()));
  // Counted in the database just built, not in the account's own, so the manifest's figures match
  // what the copy really holds, with or without photographs.
  auto counts = store_count_copy_contents(database.string());
  if (!counts) return std::unexpected(std::move(counts.error()));
  std::string json_texts[3];
  // All three values must be present in the inputs: they are dereferenced without a test. Their
  // order must match the indexes used for json_members below.
  const nlohmann::json* values[3] = {&*inputs.learning, &*inputs.settings, &*inputs.readings};
  for (std::size_t i = 0; i < 3; ++i) {
    auto text = encode_copy_member(*values[i]);
    if (!text) return std::unexpected(std::move(text.error()));
    json_texts[i] = std::move(*text);
  }
  auto database_entry = hash_database_file(database, cancel);
  if (!database_entry) return std::unexpected(std::move(database_entry.error()));

  // This order, after the database, is also the order of the manifest's entries and of the
  // archive's members. entries_are_the_payload compares by position, so changing it here alone
  // would make new copies read as broken.
  const CopyJsonMember json_members[] = {{kCopyLearningMember, json_texts[0]},
                                         {kCopySettingsMember, json_texts[1]},
                                         {kCopyReadingsMember, json_texts[2]}};
  First first{.format = kCopyFormat,
              .made = inputs.made,
              .app = std::string(kCopyAppVersion),
              .account = inputs.account,
              .pages = counts->notebooks,
              .photographs = counts->photographs,
              .with_photographs = inputs.with_photographs,
              .store = *store,
              .entries = {std::move(*database_entry)}};
  for (const CopyJsonMember& member : json_members) {
    first.entries.push_back(CopyEntry{std::string(member.name), member.bytes.size(), core::sha256_hex(member.bytes)});
  }

  std::string name = copy_default_file_name(inputs.day);
  fs::path target = inputs.copy_folder / name;
  if (auto written = copy_write_archive(target, first, database, json_members, cancel); !written) {
    // The target lies in the copy folder, outside the work folder, so removing the work folder
    // would not take a half-written archive with it.
    unlink_in_background(target, inputs.removal_lane);
    return std::unexpected(std::move(written.error()));
  }
  // The size answered is that of the finished archive on disk, not the sum of its members.
  struct stat made {};
  if (::stat(target.c_str(), &made) != 0) return std::unexpected(copy_io_error_from_errno());
  return MadeCopy{.path = std::move(target),
                  .name = std::move(name),
                  .bytes = static_cast<std::uint64_t>(made.st_size),
                  .made = first.made,
                  .pages = first.pages,
                  .photographs = first.photographs,
                  .with_photographs = first.with_photographs};
}

}  // namespace

// The work folder is made inside the copy folder, and the finished archive is placed beside it.
// The result is held in `made` while the work folder is removed, so removal happens after a
// failure or a cancel as well as after success.
Result<MadeCopy> copy_make_file(const CopyMakeInputs& inputs, const std::atomic<bool>& cancel) {
  auto work = copy_make_work_folder(inputs.copy_folder);
  if (!work) return std::unexpected(std::move(work.error()));
  auto made = make_in_work_folder(inputs, *work, cancel);
  // The work folder holds the copy's whole database: the made copy is
  // answered without waiting for its blocks to be freed.
  copy_remove_folder(*work, inputs.removal_folder, inputs.removal_lane);
  return made;
}

// Reads what the manifest claims and nothing more: no payload is hashed and no account, format or
// store version is compared here. Unlike check_copy it finds the manifest by name at any position,
// and it answers with the specific error instead of Broken.
Result<First> copy_read_manifest(const fs::path& path) {
  const FileDescriptor fd(open_copy_for_reading(path));
  if (auto opened = check_opened_copy(fd.get()); !opened) return std::unexpected(std::move(opened.error()));
  auto reader = ZipReader::open(fd.get());
  if (!reader) return std::unexpected(std::move(reader.error()));
  const auto index = reader->find(kCopyManifestMember);
  if (!index) return std::unexpected(copy_archive_error(std::string(kCopyManifestMissing)));
  if (reader->members()[*index].size > kCopyManifestLimit) {
    return std::unexpected(new_app_error(kCopyErrorCode, kCopyManifestTooLarge));
  }
  auto text = reader->read_member_text(*index, kCopyManifestLimit);
  if (!text) return std::unexpected(std::move(text.error()));
  auto first = wire_read_copy_manifest_json(*text);
  if (!first) return std::unexpected(invalid_data_error());
  return std::move(*first);
}

// Runs the checks of a restore up to the digests and the account, but does not parse the JSON
// members or prepare the database. A copy that passes here can therefore still be refused by
// copy_open_for_restore.
std::expected<First, CopyReadFailure> copy_verify_file(const fs::path& path, std::string_view account_id) {
  const FileDescriptor fd(open_copy_for_reading(path));
  if (!check_opened_copy(fd.get())) return std::unexpected(copy_broken());
  // Nothing is written while only verifying, so every failure is the file's.
  auto first = check_copy(fd.get(), account_id, nullptr);
  if (first) return std::move(*first);
  // Only a failure of the other kind, an AppError, falls through to the Broken below.
  if (const auto* failure = std::get_if<CopyReadFailure>(&first.error())) return std::unexpected(*failure);
  return std::unexpected(copy_broken());
}

// On success the work folder, with the extracted database in it, belongs to the caller, who must
// remove it. On every failure after its creation it is removed here.
std::expected<OpenedCopy, CopyOpenFailure> copy_open_for_restore(const fs::path& path, std::string_view account_id,
                                                                 const fs::path& base_folder) {
  const FileDescriptor fd(open_copy_for_reading(path));
  // Checked before the work folder is made, so a file that cannot be opened leaves nothing on
  // disk.
  if (!check_opened_copy(fd.get())) return std::unexpected(copy_broken());
  auto folder = copy_make_work_folder(base_folder);
  if (!folder) return std::unexpected(std::move(folder.error()));
  // The database gets the store's own file name because store_prepare_copy_database is given the
  // folder, not the file.
  Extraction extraction{.database = *folder / kNotebookDatabaseFileName, .learning = {}, .readings = {}};
  auto first = check_copy(fd.get(), account_id, &extraction);
  if (!first) {
    remove_folder_quietly(*folder);
    return std::unexpected(first.error());
  }
  auto learning = read_json_member(extraction.learning);
  auto readings = read_json_member(extraction.readings);
  if (!learning || !readings) {
    remove_folder_quietly(*folder);
    return std::unexpected(copy_broken());
  }
  // Checked and migrated on a connection that distrusts the copy's schema,
  // then closed at once.
  if (auto prepared = store_prepare_copy_database(folder->string()); !prepared) {
    remove_folder_quietly(*folder);
    // The manifest's store version was already accepted, but it is only a statement about the
    // database. The database can still turn out newer by itself, and that is answered as Newer
    // rather than Broken.
    const bool newer = prepared.error().code == "newer_schema";
    return std::unexpected(newer ? copy_newer() : copy_broken());
  }
  return OpenedCopy{.work_folder = std::move(*folder),
                    .first = std::move(*first),
                    .learning = std::move(*learning),
                    .readings = std::move(*readings)};
}

// Without a removal folder the removal happens here and now, and the caller waits for it.
void copy_remove_folder(const fs::path& folder, const fs::path& removal_folder, boost::asio::thread_pool* lane) {
  if (removal_folder.empty()) {
    remove_folder_quietly(folder);
    return;
  }
  // Only the last part of the folder's path goes into the new name. For work folders it carries
  // the UUID from copy_make_work_folder, which keeps folders set aside together from colliding.
  const std::string aside =
      std::string(kCopyWorkFolderPrefix) + std::string(kCopyRemovedFolderInfix) + folder.filename().string();
  remove_folder_in_background(folder, removal_folder / aside, lane);
}

// Missing parents are created with default permissions; the work folder alone gets the owner-only
// mode, at the moment it is created.
Result<fs::path> copy_make_work_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(copy_io_error(error));
  fs::path work = folder / (std::string(kCopyWorkFolderPrefix) + new_uuid_text());
  // mkdir fails when the name already exists, so a folder made by someone else is never taken over
  // as the work folder.
  if (::mkdir(work.c_str(), kCopyWorkFolderMode) != 0) return std::unexpected(copy_io_error_from_errno());
  return work;
}

}  // namespace kelvra::app
