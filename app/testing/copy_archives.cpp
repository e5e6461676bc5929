/*
 * Makes copy archives in two stages: good_parts gives a manifest and members that agree, a case
 * may change them, archive_of writes them as ZIP bytes, and a second change may patch those bytes.
 * The patches find their place through central_entry and local_header, and read and write fields
 * with get32 and put. hostile_cases pairs such changes with the answers expected from verifying
 * and opening. While the manifest stands first, payload member i is archive member i + 1, which
 * the byte patches must count in.
 */
#include "app/testing/copy_archives.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

// The stream is not checked: a file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed before the function returns.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::string& store_bytes() {
  static const std::string bytes = [] {
    const TempFolder folder;
    { must(open_notebook_store(folder.path().string())); }
    // The opened store was a temporary of the statement above, so it is gone before the database
    // file is read.
    return read_file(folder.path() / kNotebookDatabaseFileName);
  }();
  return bytes;
}

// Size and digest are taken from the bytes as they are now, so a case that changes a member calls
// this again unless the mismatch is what it tests.
CopyEntry entry_of(const Member& member) {
  return CopyEntry{member.name, member.bytes.size(), core::sha256_hex(member.bytes)};
}

// The payload order is relied on by index in hostile_cases: 0 is the database, 1 aprender.json, 2
// definicoes.json, 3 leituras.json.
Parts good_parts(const std::string& database, const Made& account) {
  Parts parts;
  parts.payload = {{"paginas.sqlite3", database},
                   {"aprender.json", R"({"k":1})"},
                   {"definicoes.json", "{}"},
                   {"leituras.json", R"({"a":"b"})"}};
  parts.first = First{.format = 1,
                      .made = 1765000000,
                      .app = "0.1.7",
                      .account = account,
                      .pages = 0,
                      .photographs = 0,
                      .with_photographs = true,
                      .store = kNotebookStoreVersion,
                      .entries = {}};
  // Pushed in payload order, so entries[i] describes payload[i].
  for (const Member& member : parts.payload) parts.first.entries.push_back(entry_of(member));
  return parts;
}

std::string archive_of(const Parts& parts) {
  std::vector<Member> members = parts.payload;
  const std::string manifest =
      parts.manifest_text.empty() ? must(wire_write_copy_manifest_json(parts.first)) : parts.manifest_text;
  // manifest_at may be at most the payload's size: with four members, 0 puts the manifest first
  // and 4 puts it last.
  members.insert(members.begin() + static_cast<std::ptrdiff_t>(parts.manifest_at), {"copia.json", manifest});
  const TempFolder folder;
  const std::filesystem::path path = folder.path() / "copy.zip";
  write_zip_archive(path, members);
  return read_file(path);
}

// Little-endian: the bytes 34 12 00 00 read as 0x1234. The cast to uint8_t stops a negative char
// from setting the higher bits. Four bytes must exist at this place; callers wanting a two-byte
// field mask the result with 0xFFFF.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Writes the lowest byte first, over existing bytes, and never lengthens the string. width is at
// most 8, since a wider shift would be undefined.
void put(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The end record is taken as the last 22 bytes, which holds only without an archive comment. From
// the directory's start, each step skips 46 fixed bytes plus name, extra field and comment:
// "copia.json" with neither of the last two takes 56. index is not checked against the number of
// entries.
std::size_t central_entry(const std::string& bytes, std::size_t index) {
  std::size_t at = get32(bytes, bytes.size() - 22 + 16);
  for (std::size_t i = 0; i < index; ++i) {
    at += 46 + (get32(bytes, at + 28) & 0xFFFF) + (get32(bytes, at + 30) & 0xFFFF) + (get32(bytes, at + 32) & 0xFFFF);
  }
  return at;
}

std::size_t local_header(const std::string& bytes, std::size_t index) {
  return get32(bytes, central_entry(bytes, index) + 42);
}

// The local header must already carry a ZIP64 extra field first, as its two sizes are overwritten
// in place, 4 bytes past the name. The central entry must have no extra field yet, because its
// length is set to 20, not added to. The member's data is left alone.
void declare_size(std::string& bytes, std::size_t index, std::uint64_t size) {
  const std::size_t local = local_header(bytes, index);
  const std::size_t name_bytes = get32(bytes, local + 26) & 0xFFFF;
  put(bytes, local + 30 + name_bytes + 4, size, 8);
  put(bytes, local + 30 + name_bytes + 12, size, 8);
  const std::size_t central = central_entry(bytes, index);
  const std::size_t central_name = get32(bytes, central + 28) & 0xFFFF;
  // All ones in the 32-bit sizes send a reader to the ZIP64 field for the real ones.
  put(bytes, central + 20, 0xFFFFFFFF, 4);
  put(bytes, central + 24, 0xFFFFFFFF, 4);
  put(bytes, central + 30, 20, 2);
  std::string extra(20, '\0');
  put(extra, 0, 1, 2);
  // 16 counts the two 8-byte sizes only; with the 4 bytes of id and length the field takes 20.
  put(extra, 2, 16, 2);
  put(extra, 4, size, 8);
  put(extra, 12, size, 8);
  bytes.insert(central + 46 + central_name, extra);
  // The insertion moved the end record, so its place is computed anew. The directory's start and
  // the local headers lie before the insertion and keep their offsets.
  put(bytes, bytes.size() - 22 + 12, get32(bytes, bytes.size() - 22 + 12) + 20, 4);
}

std::function<void(Parts&)> member_replaced(std::size_t index, std::string bytes) {
  // The bytes are held by the function and copied on each call, so one case can be applied several
  // times.
  return [index, bytes = std::move(bytes)](Parts& p) {
    p.payload[index].bytes = bytes;
    p.first.entries[index] = entry_of(p.payload[index]);
  };
}

std::string nested_objects(std::size_t depth) {
  std::string text;
  // Each level takes five characters to open and one to close, plus the single 1: depth 2 gives 13
  // characters.
  text.reserve(depth * 6 + 1);
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  text += '1';
  text.append(depth, '}');
  return text;
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// An empty function means that stage changes nothing, so a caller tests it before calling. Where
// verified has no value but opened is broken, the copy passes verification and fails only on
// opening.
std::vector<HostileCase> hostile_cases() {
  const auto broken = FailureKind::Broken;
  const auto newer = FailureKind::Newer;
  std::vector<HostileCase> cases = {
      {"truncated in a member", {}, [](std::string& b) { b.resize(b.find("SQLite format 3") + 100); }, broken, broken},
      {"truncated in the central directory", {},
       [](std::string& b) { b.resize(central_entry(b, 2) + 10); }, broken, broken},
      {"a byte of the database changed", {},
       [](std::string& b) { b[b.find("SQLite format 3") + 200] ^= 1; }, broken, broken},
      {"a digest changed", [](Parts& p) { p.first.entries[1].sha256[0] ^= 1; }, {}, broken, broken},
      {"a digest in capitals",
       [](Parts& p) {
         for (char& c : p.first.entries[0].sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       {}, broken, broken},
      {"a byte count changed", [](Parts& p) { p.first.entries[2].bytes += 1; }, {}, broken, broken},
      {"a sixth member", [](Parts& p) { p.payload.push_back({"extra.txt", "x"}); }, {}, broken, broken},
      {"an entry no member holds",
       [](Parts& p) {
         // One member goes and another comes, so the counts still match and only the names
         // disagree.
         p.payload.pop_back();
         p.payload.push_back({"other.json", "{}"});
       },
       {}, broken, broken},
      {"duplicate names", [](Parts& p) { p.payload[2] = p.payload[1]; }, {}, broken, broken},
      {"copia.json not first", [](Parts& p) { p.manifest_at = 4; }, {}, broken, broken},
      {"copia.json over 1 MiB",
       [](Parts& p) {
         // The padding alone fills the limit, so the manifest exceeds it whatever its other fields
         // take.
         nlohmann::json manifest = nlohmann::json::parse(must(wire_write_copy_manifest_json(p.first)));
         manifest["pad"] = std::string(kCopyManifestLimit, 'x');
         p.manifest_text = manifest.dump();
       },
       {}, broken, broken},
      {"a 9 MiB JSON member",
       [](Parts& p) {
         // The quotes keep it valid JSON and the entry is made to match, leaving size as the only
         // difference.
         p.payload[1].bytes = "\"" + std::string(9 * 1024 * 1024, 'a') + "\"";
         p.first.entries[1] = entry_of(p.payload[1]);
       },
       {}, broken, broken},
      {"a member declared at 2^40 bytes in a small file",
       [](Parts& p) {
         // The manifest and the headers both claim 2^40 bytes, so they agree with each other while
         // one byte is held.
         p.payload[1].bytes = "1";
         p.first.entries[1] = CopyEntry{"aprender.json", std::uint64_t{1} << 40, core::sha256_hex("1")};
       },
       [](std::string& b) { declare_size(b, 2, std::uint64_t{1} << 40); }, broken, broken},
      {"a deflated member", {},
       [](std::string& b) {
         // Both headers get the method, so they do not contradict each other; the stored bytes
         // stay as they were.
         put(b, central_entry(b, 3) + 10, 8, 2);
         put(b, local_header(b, 3) + 8, 8, 2);
       },
       broken, broken},
      {"an encrypted member", {},
       [](std::string& b) {
         put(b, central_entry(b, 3) + 8, 1, 2);
         put(b, local_header(b, 3) + 6, 1, 2);
       },
       broken, broken},
      {"a symbolic-link member", {}, [](std::string& b) { put(b, central_entry(b, 4) + 38, 0120777u << 16, 4); },
       broken, broken},
      {"a name climbing out", [](Parts& p) { p.payload[3].name = p.first.entries[3].name = "../x"; }, {}, broken,
       broken},
      {"an absolute name", [](Parts& p) { p.payload[3].name = p.first.entries[3].name = "/etc/x"; }, {}, broken,
       broken},
      {"format -1", [](Parts& p) { p.manifest_text = R"({"format":-1})"; }, {}, broken, broken},
      {"format 1.0",
       [](Parts& p) {
         // Edited as JSON because the changed number must be written as 1.0, a floating-point
         // token equal in value to 1.
         nlohmann::json manifest = nlohmann::json::parse(must(wire_write_copy_manifest_json(p.first)));
         manifest["format"] = 1.0;
         p.manifest_text = manifest.dump();
       },
       {}, broken, broken},
      {"a manifest that is not JSON", [](Parts& p) { p.manifest_text = "{\"format\":1,"; }, {}, broken, broken},
      {"format 2", [](Parts& p) { p.first.format = 2; }, {}, newer, newer},
      {"a newer store", [](Parts& p) { p.first.store = kNotebookStoreVersion + 1; }, {}, newer, newer},
      {"format 0", [](Parts& p) { p.first.format = 0; }, {}, std::nullopt, std::nullopt},
      {"a database that is not SQLite",
       [](Parts& p) {
         // Size and digest match the new bytes, so verification accepts them and only opening
         // finds no database.
         p.payload[0].bytes = std::string(4096, 'z');
         p.first.entries[0] = entry_of(p.payload[0]);
       },
       {}, std::nullopt, broken},
      {"not a ZIP archive", {}, [](std::string& b) { b = "not a zip"; }, broken, broken},
      // The members' digests match, so only reading them finds the nesting.
      {"aprender.json nested 100,000 objects deep", member_replaced(1, nested_objects(kHostileNesting)), {},
       std::nullopt, broken},
      {"leituras.json nested 100,000 objects deep", member_replaced(3, nested_objects(kHostileNesting)), {},
       std::nullopt, broken},
      {"aprender.json nested 100,000 arrays deep", member_replaced(1, nested_arrays(kHostileNesting)), {},
       std::nullopt, broken},
      {"copia.json nested 100,000 objects deep",
       [](Parts& p) { p.manifest_text = R"({"format":1,"pad":)" + nested_objects(kHostileNesting) + "}"; }, {}, broken,
       broken},
  };
  return cases;
}

}  // namespace kelvra::app::testing
