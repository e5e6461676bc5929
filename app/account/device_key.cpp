/*
 * Keeps a device's Ed25519 signing key, stored on disk as its bare seed, and makes and checks
 * signed proofs with it. load_device_key opens the seed file or first places a new one and goes
 * round again, so a fresh key is read back from disk like an old one. Secret bytes live in one
 * guarded libsodium block that passes from the loader to a DeviceKey, which alone frees it.
 * Signing and verifying both build their text with device_gone_message, so a proof holds only
 * while its account, key text and time are unchanged.
 */
#include "app/account/device_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/account/account_files.h"
#include "app/file_descriptor.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kDeviceKeyMode = 0600;
constexpr int kKeyEncoding = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// The first answer is kept for the life of the process, a failure included.
bool sodium_ready() {
  // sodium_init is safe from several threads and answers 1 once it has run.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

AppError device_key_unreadable() { return new_app_error(kAccountUnavailableCode, "The device key cannot be read."); }

AppError device_key_unwritable(int error) { return account_file_failure("writing the device key", error); }

std::string key_encoding_of(const unsigned char* bytes, std::size_t size) {
  // The length asked for counts a terminating zero: 32 bytes need 43 characters and that zero, 64
  // bytes need 86 and the zero.
  std::string text(sodium_base64_encoded_len(size, kKeyEncoding), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, kKeyEncoding);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::optional<std::vector<unsigned char>> key_decoding_of(std::string_view text, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::size_t written = 0;
  const char* end = nullptr;
  // Because an end pointer is passed, the decoder stops at the first foreign character without
  // failing; comparing it with the end of the text refuses anything trailing. A text that decodes
  // to fewer bytes than expected is refused as well.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &written, &end, kKeyEncoding) !=
          0 ||
      written != size || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

// A seed in guarded memory, zeroed and freed on every path out.
struct GuardedSeed {
  // Null when the allocation fails, which the user of the struct must check; sodium_free accepts
  // null.
  unsigned char* bytes = static_cast<unsigned char*>(sodium_malloc(kDeviceSeedBytes));
  GuardedSeed() = default;
  // A copy would free the same memory twice.
  GuardedSeed(const GuardedSeed&) = delete;
  GuardedSeed& operator=(const GuardedSeed&) = delete;
  ~GuardedSeed() { sodium_free(bytes); }
  std::span<const std::uint8_t, kDeviceSeedBytes> view() const {
    return std::span<const std::uint8_t, kDeviceSeedBytes>(bytes, kDeviceSeedBytes);
  }
};

// Writes a new seed to a temporary file of its own and moves it to `path`
// only while nothing is there: a crash leaves either no key or a whole one,
// and a key that appeared meanwhile wins. 0 when placed, EEXIST when another
// key is there, else the errno of the failure.
int place_new_seed(const fs::path& path) {
  auto made = make_private_temporary(path, kDeviceKeyMode);
  if (!made) return made.error();
  const fs::path temporary = std::move(made->path);
  FileDescriptor fd(made->fd);
  GuardedSeed seed;
  if (seed.bytes == nullptr) return ENOMEM;
  randombytes_buf(seed.bytes, kDeviceSeedBytes);
  // Each step runs only if the ones before it succeeded, so the first error is the one reported.
  // The contents are flushed and the file closed before the rename, so the final name never stands
  // for a half-written seed.
  int failed = write_every_byte(fd.get(), seed.view());
  if (failed == 0 && ::fsync(fd.get()) != 0) failed = errno;
  if (failed == 0 && !fd.close()) failed = errno;
  // RENAME_NOREPLACE makes the check and the move one step in the kernel; a separate test for the
  // file would leave a gap in which another key could be overwritten.
  if (failed == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    failed = errno;
  }
  if (failed != 0) {
    ::unlink(temporary.c_str());
    // The error was saved before the unlink, which may set errno anew.
    return failed;
  }
  // fsync covered the file's contents; the new name is an entry of the folder.
  sync_folder(path.parent_path());
  return 0;
}

}  // namespace

// One block holds the secret key in front and the seed behind it, so a seed can be read straight
// into guarded memory.
unsigned char* DeviceKey::new_block() {
  return static_cast<unsigned char*>(sodium_malloc(crypto_sign_SECRETKEYBYTES + kDeviceSeedBytes));
}

unsigned char* DeviceKey::seed_in(unsigned char* block) { return block + crypto_sign_SECRETKEYBYTES; }

// Takes over the block, whose tail must already hold the seed. The key pair follows from the seed
// alone, so the same file gives the same key at each start. The seed's place is wiped once the
// secret key has been derived.
Result<DeviceKey> DeviceKey::from_block(unsigned char* block) {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  crypto_sign_seed_keypair(public_key.data(), block, seed_in(block));
  sodium_memzero(seed_in(block), kDeviceSeedBytes);
  return DeviceKey(block, key_encoding_of(public_key.data(), public_key.size()));
}

Result<DeviceKey> DeviceKey::from_seed(std::span<const std::uint8_t, kDeviceSeedBytes> seed) {
  if (!sodium_ready()) return std::unexpected(device_key_unreadable());
  unsigned char* block = new_block();
  if (block == nullptr) return std::unexpected(device_key_unreadable());
  std::memcpy(seed_in(block), seed.data(), kDeviceSeedBytes);
  return from_block(block);
}

// The descriptor stays the caller's to close, and the library must already have been started, as
// load_device_key does.
Result<DeviceKey> DeviceKey::from_file(int fd) {
  struct stat file {};
  // Asked of the open descriptor, not of the path, so the file checked is the file read.
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || static_cast<std::size_t>(file.st_size) != kDeviceSeedBytes) {
    return std::unexpected(device_key_unreadable());
  }
  unsigned char* block = new_block();
  if (block == nullptr) return std::unexpected(device_key_unreadable());
  std::size_t have = 0;
  while (have < kDeviceSeedBytes) {
    const ssize_t count = ::read(fd, seed_in(block) + have, kDeviceSeedBytes - have);
    if (count < 0 && errno == EINTR) continue;
    // A count of zero means the file became shorter after its size was checked.
    if (count <= 0) {
      sodium_free(block);
      return std::unexpected(device_key_unreadable());
    }
    have += static_cast<std::size_t>(count);
  }
  return from_block(block);
}

// The source is left with a null secret, which its destructor may free; it can no longer sign.
DeviceKey::DeviceKey(DeviceKey&& other) noexcept
    : secret_(std::exchange(other.secret_, nullptr)), public_text_(std::move(other.public_text_)) {}

DeviceKey& DeviceKey::operator=(DeviceKey&& other) noexcept {
  // Without this test, moving a key into itself would free the block and then keep the pointer to
  // it.
  if (this != &other) {
    sodium_free(secret_);
    secret_ = std::exchange(other.secret_, nullptr);
    public_text_ = std::move(other.public_text_);
  }
  return *this;
}

// sodium_free zeroes the memory before it gives it back.
DeviceKey::~DeviceKey() { sodium_free(secret_); }

std::string DeviceKey::sign(std::string_view message) const {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // The length is not asked for, since an Ed25519 signature is a fixed 64 bytes.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), secret_);
  return key_encoding_of(signature.data(), signature.size());
}

Result<DeviceKey> load_device_key(const fs::path& path) {
  // Guarded memory is only handed out once the library has started.
  if (!sodium_ready()) return std::unexpected(device_key_unreadable());
  for (;;) {
    // O_NOFOLLOW refuses a symbolic link in the key's place, and O_NONBLOCK keeps a named pipe
    // from holding up the open; from_file then turns away whatever is no regular file.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() >= 0) return DeviceKey::from_file(fd.get());
    // Only a missing file leads to a new key. One that cannot be opened or has the wrong size is
    // an error, so an existing key is not silently replaced by another.
    if (errno != ENOENT) return std::unexpected(device_key_unreadable());
    std::error_code error;
    // A bare file name has no parent folder to create.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), error);
    if (error) return std::unexpected(device_key_unwritable(error.value()));
    // A key placed by another caller in the meantime is read on the next turn.
    if (const int failed = place_new_seed(path); failed != 0 && failed != EEXIST) {
      return std::unexpected(device_key_unwritable(failed));
    }
  }
}

// The signed text is the purpose label, then account, key text and time, each ended by a newline:
// for "acc-1" at 7 the part after the label is "acc-1", the key text and "7" on three lines. Any
// change to this layout makes earlier proofs fail.
std::string device_gone_message(std::string_view account, std::string_view key_text, std::int64_t at) {
  std::string message(kDeviceGonePurpose);
  message += account;
  message += '\n';
  message += key_text;
  message += '\n';
  message += std::to_string(at);
  message += '\n';
  return message;
}

DeviceProof make_device_proof(const DeviceKey& key, std::string account, std::int64_t at) {
  // Signed first, because the account is moved into the result below.
  std::string proof = key.sign(device_gone_message(account, key.public_text(), at));
  return DeviceProof{
      .account = std::move(account), .device_key = key.public_text(), .at = at, .proof = std::move(proof)};
}

// True means that the holder of the key named in the proof signed these fields; whether that key
// belongs to the account is not decided here.
bool verify_device_proof(const DeviceProof& proof) {
  if (!sodium_ready()) return false;
  const auto public_key = key_decoding_of(proof.device_key, crypto_sign_PUBLICKEYBYTES);
  const auto signature = key_decoding_of(proof.proof, crypto_sign_BYTES);
  if (!public_key || !signature) return false;
  const std::string message = device_gone_message(proof.account, proof.device_key, proof.at);
  return crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), public_key->data()) == 0;
}

}  // namespace kelvra::app
