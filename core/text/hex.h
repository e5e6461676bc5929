#pragma once

// Bytes written as hexadecimal text: digests, signatures, random tokens and
// identifiers all take this one form.

#include <cstdint>
#include <span>
#include <string>

namespace kelvra::core {

// Appends two lowercase hexadecimal digits per byte, in byte order.
void hex_text_of_bytes(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace kelvra::core
