/*
 * Encodes raw pixels into JPEG and PNG bytes in memory, and builds the EXIF data that can go into
 * either. Both PNG makers fill a PngPlan with borrowed pointers and hand it to write_png_plan,
 * which appends the encoded bytes to the caller's vector. For a JPEG the EXIF block is spliced in
 * after encoding, while a PNG takes its TIFF data during encoding. A codec failure is recorded as
 * a test expectation and does not stop the caller, so a test may go on with whatever bytes came
 * out.
 */
#include "app/testing/image_fixtures.h"

#include <gtest/gtest.h>

#include <libexif/exif-data.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <memory>

namespace kelvra::app::testing {
namespace {

// libpng's errors jump back to the setjmp in write_png_plan, whose frame
// holds no C++ objects; what it writes into is owned by its caller.
struct PngPlan {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  // One pointer for each of the `height` rows, borrowed until write_png_plan returns.
  png_bytepp rows = nullptr;
  const ImageBytes* exif_tiff = nullptr;
  bool animation_chunk_after_data = false;
  ImageBytes* out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

void png_append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void png_no_flush(png_structp) {}

bool write_png_plan(PngPlan* plan) {
  plan->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  plan->info = png_create_info_struct(plan->png);
  // A libpng error in the calls below lands here with a nonzero value, so the structs are freed on
  // this path as well as at the normal end.
  if (setjmp(png_jmpbuf(plan->png))) {
    png_destroy_write_struct(&plan->png, &plan->info);
    return false;
  }
  png_set_write_fn(plan->png, plan->out, png_append, png_no_flush);
  // The lowest compressing level saves time; PNG is lossless, so the decoded pixels are the same
  // at any level.
  png_set_compression_level(plan->png, 1);
  png_set_IHDR(plan->png, plan->info, plan->width, plan->height, plan->bit_depth, plan->colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Must be set before png_write_info, which writes the info chunks that go ahead of the image
  // data.
  if (plan->exif_tiff != nullptr) {
    png_set_eXIf_1(plan->png, plan->info, static_cast<png_uint_32>(plan->exif_tiff->size()),
                   const_cast<png_bytep>(plan->exif_tiff->data()));
  }
  png_write_info(plan->png, plan->info);
  png_write_image(plan->png, plan->rows);
  // By now png_write_image has written the last image data and png_write_end has yet to close the
  // file, so the chunk lands between the two.
  if (plan->animation_chunk_after_data) {
    static const png_byte animation_control[8] = {0, 0, 0, 2, 0, 0, 0, 0};
    png_write_chunk(plan->png, reinterpret_cast<png_const_bytep>("acTL"), animation_control, 8);
  }
  png_write_end(plan->png, nullptr);
  png_destroy_write_struct(&plan->png, &plan->info);
  return true;
}

}  // namespace

ImageBytes jpeg_of(const RgbImage& image, JpegOptions options) {
  std::unique_ptr<void, decltype(&tjDestroy)> compressor(tjInitCompress(), tjDestroy);
  // A null buffer lets TurboJPEG allocate the output itself, which is why it goes back through
  // tjFree once copied.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The 0 after the width is the row pitch: it means rows are packed, at width * 3 bytes each.
  const int failed = tjCompress2(compressor.get(), image.pixels.data(), static_cast<int>(image.width), 0,
                                 static_cast<int>(image.height), TJPF_RGB, &buffer, &size,
                                 options.full_colour_resolution ? TJSAMP_444 : TJSAMP_420, options.quality,
                                 options.progressive ? TJFLAG_PROGRESSIVE : 0);
  EXPECT_EQ(failed, 0) << tjGetErrorStr2(compressor.get());
  ImageBytes bytes(buffer, buffer + size);
  tjFree(buffer);
  return bytes;
}

ImageBytes exif_with_orientation(std::uint16_t orientation) {
  std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new(), exif_data_unref);
  // With this option on, libexif may add or correct entries to meet the specification; off, the
  // block keeps its single entry.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(exif.get(), EXIF_BYTE_ORDER_MOTOROLA);
  ExifEntry* entry = exif_entry_new();
  // The entry must join its directory before it is initialized: exif_entry_initialize reaches the
  // byte order through the parent and allocates nothing without one, leaving no data for
  // exif_set_short to write to.
  exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
  exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
  exif_set_short(entry->data, EXIF_BYTE_ORDER_MOTOROLA, orientation);
  // The directory holds its own reference, so this drops only the one from exif_entry_new.
  exif_entry_unref(entry);
  unsigned char* data = nullptr;
  unsigned int size = 0;
  exif_data_save_data(exif.get(), &data, &size);
  ImageBytes block(data, data + size);
  std::free(data);
  return block;
}

ImageBytes with_exif_segment(ImageBytes jpeg, const ImageBytes& exif) {
  // A JPEG segment's length counts its own two bytes but not the marker. A block of 300 bytes
  // gives 302, written as 0x01 0x2e. The field has 16 bits, so `exif` may hold at most 65533
  // bytes.
  const std::size_t length = exif.size() + 2;
  ImageBytes segment = {0xff, 0xe1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xff)};
  segment.insert(segment.end(), exif.begin(), exif.end());
  // Skips the two-byte start marker, so `jpeg` must hold at least that much.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

ImageBytes png_of(std::uint32_t width, std::uint32_t height, const ImageBytes& pixels, std::size_t channels,
                  PngExtras extras) {
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Widening `y` first keeps the product from wrapping in 32 bits. With width 3 and 4 channels,
    // row 2 starts at byte 24. The cast only suits libpng's signature; writing does not change the
    // pixels.
    rows[y] = const_cast<png_bytep>(pixels.data()) + std::size_t{y} * width * channels;
  }
  ImageBytes out;
  PngPlan plan;
  plan.width = width;
  plan.height = height;
  plan.colour_type = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  plan.rows = rows.data();
  plan.exif_tiff = extras.exif_tiff;
  plan.animation_chunk_after_data = extras.animation_chunk_after_data;
  plan.out = &out;
  EXPECT_TRUE(write_png_plan(&plan));
  return out;
}

ImageBytes png_of(const RgbImage& image, PngExtras extras) {
  return png_of(image.width, image.height, image.pixels, 3, extras);
}

ImageBytes one_colour_png(std::uint32_t width, std::uint32_t height) {
  // One bit a pixel, rounded up to whole bytes: a width of 9 takes 2. Every row pointer shares
  // this one buffer, so the pixel memory does not grow with the height.
  ImageBytes row((width + 7) / 8, 0xff);
  std::vector<png_bytep> rows(height, row.data());
  ImageBytes out;
  PngPlan plan;
  plan.width = width;
  plan.height = height;
  plan.colour_type = PNG_COLOR_TYPE_GRAY;
  plan.bit_depth = 1;
  plan.rows = rows.data();
  plan.out = &out;
  EXPECT_TRUE(write_png_plan(&plan));
  return out;
}

}  // namespace kelvra::app::testing
