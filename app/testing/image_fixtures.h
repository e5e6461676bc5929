#pragma once

// Photographs for image intake's tests and benchmark, made with the same
// codecs the intake reads them with. The codec headers stay in the source.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/pages/image_intake.h"

namespace kelvra::app::testing {

using ImageBytes = std::vector<std::uint8_t>;

struct JpegOptions {
  int quality = 90;
  bool progressive = false;
  bool full_colour_resolution = false;  // 4:4:4 in place of 4:2:0
};

ImageBytes jpeg_of(const RgbImage& image, JpegOptions options = {});

// An EXIF block ("Exif" header and TIFF structure, big-endian) with one
// orientation entry, of any value.
ImageBytes exif_with_orientation(std::uint16_t orientation);

// The JPEG with an APP1 segment holding the EXIF block right after its start.
ImageBytes with_exif_segment(ImageBytes jpeg, const ImageBytes& exif);

struct PngExtras {
  const ImageBytes* exif_tiff = nullptr;  // an eXIf chunk: TIFF data without the "Exif" header
  bool animation_chunk_after_data = false;
};

// `pixels` holds packed rows of `channels` bytes a pixel: 3 (RGB) or 4 (RGBA).
ImageBytes png_of(std::uint32_t width, std::uint32_t height, const ImageBytes& pixels, std::size_t channels,
                  PngExtras extras = {});
ImageBytes png_of(const RgbImage& image, PngExtras extras = {});

// A one-colour greyscale PNG of one bit a pixel: a large image in a small file.
ImageBytes one_colour_png(std::uint32_t width, std::uint32_t height);

}  // namespace kelvra::app::testing
