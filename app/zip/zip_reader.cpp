/*
 * Reads a ZIP archive through libzip from a duplicate of the caller's descriptor. Opening gathers
 * the name, size and plainness of each entry into State, and the later methods work from that
 * list. A member that is not plain does not fail the opening; check_members is what refuses it, so
 * a caller that cares must run it before reading. read_member streams the bytes in chunks to a
 * sink, and read_member_text builds on it to collect them in a string.
 */
#include "app/zip/zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <utility>

#include "app/zip/archive_errors.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kMemberEndsEarly = "An archive member ends before its declared size.";
constexpr std::string_view kMemberRunsOver = "An archive member holds more than its declared size.";
constexpr std::string_view kMembersDiffer = "The archive does not hold exactly the expected members.";
constexpr std::string_view kMemberTooLarge = "An archive member is larger than allowed.";

std::string zip_open_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Accepts a non-empty name of printable ASCII without slashes or backslashes. Two dots in a row
// are refused anywhere, so a..b fails as well as a bare pair. Bytes above 0x7e fail whether char
// is signed or not.
bool safe_member_name(std::string_view name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace

// Owns the open archive. zip_discard closes it without writing and also releases the duplicated
// descriptor that libzip took over.
struct ZipReader::State {
  zip_t* archive = nullptr;
  std::vector<ZipMemberInfo> members;
  std::uint64_t file_size = 0;
  ~State() {
    if (archive != nullptr) zip_discard(archive);
  }
};

// State is complete only in this file, so the members that create or destroy its unique_ptr are
// defined here. A moved-from reader has no state and may only be destroyed or assigned to.
ZipReader::ZipReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

// The caller keeps fd and still has to close it. The duplicate shares its file offset, so opening
// and reading also move the offset of fd.
Result<ZipReader> ZipReader::open(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return std::unexpected(copy_io_error_from_errno());
  const int own = ::dup(fd);
  if (own < 0) return std::unexpected(copy_io_error_from_errno());
  // The ZIP layer reads from the descriptor's current offset.
  if (::lseek(own, 0, SEEK_SET) != 0) {
    // The error is captured before close, which may itself change errno.
    auto error = copy_io_error_from_errno();
    ::close(own);
    return std::unexpected(std::move(error));
  }
  auto state = std::make_unique<State>();
  state->file_size = static_cast<std::uint64_t>(file.st_size);
  int code = 0;
  // On success libzip owns the duplicate; on failure it does not, so the branch below closes it.
  // From here on an early return releases the archive through State.
  state->archive = zip_fdopen(own, ZIP_CHECKCONS | ZIP_RDONLY, &code);
  if (state->archive == nullptr) {
    ::close(own);
    return std::unexpected(copy_archive_error(zip_open_error_text(code)));
  }
  const zip_int64_t count = zip_get_num_entries(state->archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The raw flag returns the name bytes as stored, without conversion, so the name check sees
    // what the archive really holds.
    if (zip_stat_index(state->archive, index, ZIP_FL_ENC_RAW, &stat) != 0) {
      return std::unexpected(copy_archive_error(zip_strerror(state->archive)));
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(state->archive, index, 0, &system, &attributes) != 0) {
      return std::unexpected(copy_archive_error(zip_strerror(state->archive)));
    }
    // Entries made on Unix keep the file mode in the upper 16 bits. A mode of octal 100644 there
    // is a regular file, while 120777 is a symbolic link and makes the member not plain.
    const std::uint32_t mode = attributes >> 16;
    ZipMemberInfo member;
    // A missing name becomes empty, which safe_member_name refuses.
    member.name = (stat.valid & ZIP_STAT_NAME) != 0 ? stat.name : "";
    member.size = stat.size;
    // Plain means stored without compression or encryption, equal packed and unpacked sizes, a
    // regular Unix file and an accepted name. A field that libzip does not mark as valid counts
    // against the member.
    member.plain = (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method == ZIP_CM_STORE &&
                   (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method == ZIP_EM_NONE &&
                   stat.comp_size == stat.size && system == ZIP_OPSYS_UNIX && S_ISREG(mode) &&
                   safe_member_name(member.name);
    state->members.push_back(std::move(member));
  }
  return ZipReader(std::move(state));
}

const std::vector<ZipMemberInfo>& ZipReader::members() const { return state_->members; }

std::uint64_t ZipReader::file_size() const { return state_->file_size; }

// The result is also the member's index in the archive, since open adds one entry per index in
// order. With duplicate names the first is found.
std::optional<std::size_t> ZipReader::find(std::string_view name) const {
  const auto& members = state_->members;
  const auto found = std::find_if(members.begin(), members.end(),
                                  [name](const ZipMemberInfo& member) { return member.name == name; });
  if (found == members.end()) return std::nullopt;
  return static_cast<std::size_t>(found - members.begin());
}

// Order does not matter. Equal counts, a match for each member and no repeated name together mean
// that no expected member is missing: for expected a and b, an archive holding a twice fails on
// the second insert. A member that is not plain gives the same error.
Result<void> ZipReader::check_members(std::span<const ZipExpectedMember> expected) const {
  const auto& members = state_->members;
  if (members.size() != expected.size()) return std::unexpected(copy_archive_error(std::string(kMembersDiffer)));
  std::set<std::string_view> seen;
  for (const ZipMemberInfo& member : members) {
    const auto wanted = std::find_if(expected.begin(), expected.end(),
                                     [&](const ZipExpectedMember& e) { return e.name == member.name; });
    if (!member.plain || wanted == expected.end() || !seen.insert(member.name).second ||
        member.size != wanted->size || member.size > state_->file_size) {
      return std::unexpected(copy_archive_error(std::string(kMembersDiffer)));
    }
  }
  return {};
}

// An index past the end throws from at(). The buffer must not be empty, or a member with content
// is reported as ending early. The sink receives chunks before the checksum is compared, so what
// it collected counts only once this returns success.
Result<void> ZipReader::read_member(std::size_t index, std::span<std::uint8_t> buffer,
                                    const ZipChunkSink& sink) const {
  const std::uint64_t declared = state_->members.at(index).size;
  zip_file_t* file = zip_fopen_index(state_->archive, index, 0);
  if (file == nullptr) return std::unexpected(copy_archive_error(zip_strerror(state_->archive)));
  struct Closer {
    zip_file_t* file;
    ~Closer() { zip_fclose(file); }
  } closer{file};
  // With 150000 bytes declared and a buffer of 65536, full reads bring 65536, 65536 and 18928
  // bytes. An empty member skips the loop and goes straight to the read past the end.
  std::uint64_t left = declared;
  while (left > 0) {
    const auto want = static_cast<zip_uint64_t>(std::min<std::uint64_t>(left, buffer.size()));
    const zip_int64_t got = zip_fread(file, buffer.data(), want);
    if (got < 0) return std::unexpected(copy_archive_error(zip_file_strerror(file)));
    if (got == 0) return std::unexpected(copy_archive_error(std::string(kMemberEndsEarly)));
    left -= static_cast<std::uint64_t>(got);
    // An error from the sink stops the reading and is returned unchanged.
    if (auto taken = sink(buffer.first(static_cast<std::size_t>(got))); !taken) return taken;
  }
  // One read past the end: the ZIP layer compares the CRC-32 when it sees the
  // member end, and a member that does not end here is longer than declared.
  std::uint8_t past = 0;
  const zip_int64_t got = zip_fread(file, &past, 1);
  if (got < 0) return std::unexpected(copy_archive_error(zip_file_strerror(file)));
  if (got > 0) return std::unexpected(copy_archive_error(std::string(kMemberRunsOver)));
  return {};
}

Result<std::string> ZipReader::read_member_text(std::size_t index, std::uint64_t limit) const {
  const std::uint64_t declared = state_->members.at(index).size;
  // Both bounds are checked before memory is reserved, so a huge declared size cannot cause a huge
  // allocation. A member of exactly limit bytes is allowed.
  if (declared > limit || declared > state_->file_size) {
    return std::unexpected(copy_archive_error(std::string(kMemberTooLarge)));
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(declared));
  // The extra byte keeps the buffer from being empty: 0 declared bytes give a buffer of 1, 10 give
  // 11, and 200000 give 65537.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(declared, 64 * 1024)) + 1);
  auto read = read_member(index, buffer, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return text;
}

}  // namespace kelvra::app
