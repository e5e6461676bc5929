#pragma once

// Stand-in bytes of a photograph for the benchmarks that store images.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra::bench {

// Bytes that do not repeat within an image; `seed` makes other images.
inline std::vector<std::uint8_t> image_bytes(std::size_t length, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(length);
  std::uint32_t state = seed * 2'654'435'761u + 1;
  for (auto& byte : bytes) {
    state = state * 1'103'515'245u + 12'345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace kelvra::bench
