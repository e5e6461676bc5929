#pragma once

// Image intake: turns the assembled original of a photographed page into
// the original and its eight JPEG derivatives (a thumbnail and a preview for
// each quarter turn). Pure computation over bytes: no store, no events. The
// codec libraries stay inside image_intake.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "app/errors.h"

namespace kelvra::app {

// Every bound of the intake. The defaults are the product's; tests lower
// the preview's bound so that the shrinking is reached with small images.
struct ImageIntakeLimits {
  std::uint64_t max_original_bytes = 20'971'520;  // 20 MiB
  std::uint64_t max_pixels = 40'000'000;
  std::uint32_t max_decoder_side = 40'000'000;
  // What one decode may hold: the output and, for a progressive JPEG, its
  // coefficient buffers.
  std::uint64_t max_decoder_memory = 268'435'456;  // 256 MiB
  // Scans a JPEG may hold. Every scan is a pass over all of the image's
  // blocks, so the count bounds the decoder's work. An encoder's progressive
  // script has a few scans per component: libjpeg's makes 10 for a colour
  // photograph and at most 18 (for four components), and cameras and editors
  // write about a dozen; 32 leaves room for any of them.
  std::uint32_t max_jpeg_scans = 32;
  // Every derivative is made from an image no longer than this on its longer
  // side, so each turn and encoding works on at most about 9.4 megapixels.
  std::uint32_t working_side = 3072;
  std::uint32_t thumbnail_side = 384;
  int thumbnail_quality = 80;
  // The page reader takes previews of at most this many bytes.
  std::uint64_t preview_max_bytes = 1'400'000;
  // A preview is shrunk by this factor per step, never below the smaller of
  // the turned image's longer side and preview_floor_side.
  double preview_shrink = 0.85;
  std::uint32_t preview_floor_side = 1280;
};

// An image with 8 bits per channel, red, green and blue, rows top to bottom.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 3

  friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

struct PreparedJpeg {
  std::vector<std::uint8_t> bytes;
  std::string mime;  // "image/jpeg"
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PreparedOriginal {
  std::vector<std::uint8_t> bytes;  // exactly as received
  std::string mime;                 // the detected format, not the declared one
  // As the decoder reports them, before the orientation is applied.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PreparedDerivative {
  std::string purpose;  // "thumbnail" or "preview"
  std::uint8_t quarter_turns = 0;
  PreparedJpeg image;
};

struct PreparedPageImage {
  PreparedOriginal original;
  // Eight, in the order thumbnail 0, preview 0, thumbnail 1, preview 1, ...
  std::vector<PreparedDerivative> derivatives;
};

// Checks, decodes and orients the original and makes its derivatives. The
// buffer is moved into the result.
Result<PreparedPageImage> prepare_page_image(std::vector<std::uint8_t> original, const ImageIntakeLimits& limits = {});

// A 4:2:0 JPEG of the image at the given quality (70, 80 or 90 here).
Result<PreparedJpeg> encode_page_jpeg(const RgbImage& image, int quality);

}  // namespace kelvra::app
