#include "app/pages/image_intake.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/image_fixtures.h"
#include "app/testing/must.h"

namespace kelvra::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::exif_with_orientation;
using testing::jpeg_of;
using testing::must;
using testing::one_colour_png;
using testing::png_of;
using testing::with_exif_segment;

struct Rgb {
  std::uint8_t r, g, b;
};

RgbImage solid_image(std::uint32_t width, std::uint32_t height, Rgb colour) {
  RgbImage image{width, height, {}};
  image.pixels.reserve(std::size_t{width} * height * 3);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    image.pixels.insert(image.pixels.end(), {colour.r, colour.g, colour.b});
  }
  return image;
}

// Pseudo-random pixels, which JPEG compresses badly: the way to a large preview.
RgbImage noisy_image(std::uint32_t width, std::uint32_t height) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
  std::uint32_t state = 12345;
  for (auto& byte : image.pixels) {
    state = state * 1'103'515'245u + 12'345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

// Red in the top-left quarter, blue elsewhere: shows where a turn took it.
RgbImage marked_image(std::uint32_t width, std::uint32_t height) {
  RgbImage image = solid_image(width, height, {0, 0, 255});
  for (std::uint32_t y = 0; y < height / 2; ++y) {
    for (std::uint32_t x = 0; x < width / 2; ++x) {
      std::uint8_t* pixel = &image.pixels[(std::size_t{y} * width + x) * 3];
      pixel[0] = 255;
      pixel[2] = 0;
    }
  }
  return image;
}

Rgb pixel_at(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* pixel = &image.pixels[(std::size_t{y} * image.width + x) * 3];
  return {pixel[0], pixel[1], pixel[2]};
}

Bytes progressive_444_jpeg(const RgbImage& image) {
  return testing::jpeg_of(image, {.progressive = true, .full_colour_resolution = true});
}

RgbImage decode_jpeg(const PreparedJpeg& jpeg) {
  std::unique_ptr<void, decltype(&tjDestroy)> decompressor(tjInitDecompress(), tjDestroy);
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  EXPECT_EQ(tjDecompressHeader3(decompressor.get(), jpeg.bytes.data(), jpeg.bytes.size(), &width, &height,
                                &subsampling, &colorspace),
            0);
  RgbImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                 Bytes(std::size_t(width) * height * 3)};
  EXPECT_EQ(tjDecompress2(decompressor.get(), jpeg.bytes.data(), jpeg.bytes.size(), image.pixels.data(), width, 0,
                          height, TJPF_RGB, 0),
            0);
  return image;
}

Bytes webp_of(const RgbImage& image) {
  std::uint8_t* data = nullptr;
  const std::size_t size = WebPEncodeRGB(image.pixels.data(), static_cast<int>(image.width),
                                         static_cast<int>(image.height), static_cast<int>(image.width) * 3, 90, &data);
  Bytes bytes(data, data + size);
  WebPFree(data);
  return bytes;
}

void put_le32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A RIFF container with an extended header marked animated and an ANIM chunk.
Bytes animated_webp() {
  Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
  put_le32(body, 10);
  body.insert(body.end(), {0x02, 0, 0, 0, 0x0f, 0, 0, 0x0f, 0, 0});  // animation flag, 16 × 16
  body.insert(body.end(), {'A', 'N', 'I', 'M'});
  put_le32(body, 6);
  body.insert(body.end(), {0xff, 0xff, 0xff, 0xff, 0, 0});
  Bytes file = {'R', 'I', 'F', 'F'};
  put_le32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The still WebP in an extended container with an EXIF chunk (TIFF data)
// after its image data.
Bytes webp_with_exif(const RgbImage& image, const Bytes& exif_tiff) {
  const Bytes simple = webp_of(image);
  Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
  put_le32(body, 10);
  body.insert(body.end(), {0x08, 0, 0, 0});  // the EXIF flag
  for (std::uint32_t side : {image.width - 1, image.height - 1}) {
    body.insert(body.end(), {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side >> 8),
                             static_cast<std::uint8_t>(side >> 16)});
  }
  body.insert(body.end(), simple.begin() + 12, simple.end());
  body.insert(body.end(), {'E', 'X', 'I', 'F'});
  put_le32(body, static_cast<std::uint32_t>(exif_tiff.size()));
  body.insert(body.end(), exif_tiff.begin(), exif_tiff.end());
  if (exif_tiff.size() % 2 == 1) body.push_back(0);
  Bytes file = {'R', 'I', 'F', 'F'};
  put_le32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The image with zeros after its end, up to `size` bytes: some cameras
// append their own data past a JPEG's end marker.
Bytes padded_to(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

// The frame header of a progressive JPEG made to state other dimensions.
Bytes progressive_header_claiming(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = progressive_444_jpeg(solid_image(16, 16, {10, 20, 30}));
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc2) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xff);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xff);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no progressive frame header";
  return jpeg;
}

// The JPEG with its last scan given `times` more times before the end of
// image. TurboJPEG's output holds 0xFF 0xDA only where a scan starts.
Bytes with_last_scan_repeated(Bytes jpeg, std::size_t times) {
  const Bytes start_of_scan = {0xff, 0xda};
  const auto last = std::find_end(jpeg.begin(), jpeg.end() - 2, start_of_scan.begin(), start_of_scan.end());
  const Bytes scan(last, jpeg.end() - 2);
  jpeg.resize(jpeg.size() - 2);
  for (std::size_t i = 0; i < times; ++i) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  jpeg.insert(jpeg.end(), {0xff, 0xd9});
  return jpeg;
}

// The progressive JPEG of a width × height image with `count` more scans of
// its first component's AC band that add nothing: a single end-of-band run
// covers every block. The decoder takes such scans without a warning, so only
// a count of the scans tells a file of many of them.
Bytes with_empty_scans(Bytes jpeg, std::uint32_t width, std::uint32_t height, std::size_t count) {
  const std::uint32_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
  std::uint32_t run_bits = 0;  // the run is 2^run_bits blocks and the rest in as many extra bits
  while ((2u << run_bits) <= blocks) ++run_bits;
  EXPECT_LE(run_bits, 14u) << "one run symbol covers at most 32,767 blocks";
  // An AC table whose only code, a single 0 bit, is that run's symbol.
  Bytes added = {0xff, 0xc4, 0x00, 0x14, 0x10, 1};
  added.resize(added.size() + 15, 0);
  added.push_back(static_cast<std::uint8_t>(run_bits << 4));
  // The code, the extra bits, then ones up to a whole byte.
  const std::uint32_t code_bits = 1 + run_bits;
  const std::uint32_t padded_bits = (code_bits + 7) / 8 * 8;
  const std::uint32_t bits =
      ((blocks - (1u << run_bits)) << (padded_bits - code_bits)) | ((1u << (padded_bits - code_bits)) - 1);
  Bytes scan = {0xff, 0xda, 0x00, 0x08, 1, 1, 0x00, 1, 63, 0x00};  // component 1, table 0, band 1 to 63
  for (std::uint32_t shift = padded_bits; shift > 0; shift -= 8) {
    scan.push_back(static_cast<std::uint8_t>(bits >> (shift - 8)));
    if (scan.back() == 0xff) scan.push_back(0x00);
  }
  jpeg.resize(jpeg.size() - 2);
  jpeg.insert(jpeg.end(), added.begin(), added.end());
  for (std::size_t i = 0; i < count; ++i) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  jpeg.insert(jpeg.end(), {0xff, 0xd9});
  return jpeg;
}

Bytes heic_header(std::string_view brand) {
  Bytes bytes = {0, 0, 0, 24, 'f', 't', 'y', 'p'};
  bytes.insert(bytes.end(), brand.begin(), brand.end());
  bytes.resize(24, 0);
  return bytes;
}

constexpr std::string_view kInvalid = "image_invalid";
constexpr std::string_view kLimit = "image_limit";
constexpr std::string_view kDamaged = "This image is damaged or exceeds the decoding limit.";
constexpr std::string_view kBadOrientation = "This image has invalid orientation metadata.";

struct RefusalCase {
  std::string name;
  Bytes bytes;
  std::string_view code;
  std::string_view message;
};

TEST(ImageIntakeTest, RefusesWhatThePageStoreCannotTake) {
  const Bytes still_jpeg = jpeg_of(solid_image(64, 32, {200, 100, 50}));
  Bytes truncated_jpeg = jpeg_of(noisy_image(64, 64));
  truncated_jpeg.resize(truncated_jpeg.size() / 2);
  Bytes broken_exif = exif_with_orientation(1);
  broken_exif[6] = 'X';  // the TIFF header's byte order mark
  Bytes broken_png = png_of(solid_image(8, 8, {1, 2, 3}));
  broken_png[16] ^= 0xff;  // the width in the header chunk, which fails its checksum

  const std::vector<RefusalCase> cases = {
      {"empty", {}, kLimit, "Use an image of at most 20 MiB."},
      {"over 20 MiB", Bytes(20'971'521, 0), kLimit, "Use an image of at most 20 MiB."},
      {"HEIC mif1", heic_header("mif1"), kInvalid,
       "HEIC decoding is available on the Mac and the iPhone. Use JPEG, PNG or WebP here."},
      {"HEIC hevx", heic_header("hevx"), kInvalid,
       "HEIC decoding is available on the Mac and the iPhone. Use JPEG, PNG or WebP here."},
      {"AVIF is not HEIC", heic_header("avif"), kInvalid, "Choose a JPEG, PNG, WebP or HEIC image."},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, kInvalid, "Choose a JPEG, PNG, WebP or HEIC image."},
      {"JPEG cut after its start", {0xff, 0xd8, 0xff}, kInvalid, kDamaged},
      {"acTL after the image data", png_of(solid_image(8, 8, {1, 2, 3}), {.animation_chunk_after_data = true}),
       kInvalid, "Choose a still image rather than an animation."},
      {"WebP with ANIM", animated_webp(), kInvalid, "Choose a still image rather than an animation."},
      {"PNG header damaged", broken_png, kInvalid, "This image could not be decoded."},
      {"10000 x 4001 PNG", one_colour_png(10'000, 4'001), kLimit, "Use an image of at most 40 megapixels."},
      {"progressive 4:4:4 of 7000 x 5700", progressive_header_claiming(7000, 5700), kInvalid, kDamaged},
      {"truncated JPEG", truncated_jpeg, kInvalid, kDamaged},
      {"orientation 9", with_exif_segment(still_jpeg, exif_with_orientation(9)), kInvalid, kBadOrientation},
      {"orientation 0", with_exif_segment(still_jpeg, exif_with_orientation(0)), kInvalid, kBadOrientation},
      {"unreadable EXIF block", with_exif_segment(still_jpeg, broken_exif), kInvalid, kBadOrientation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepared = prepare_page_image(c.bytes);
    ASSERT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error().code, c.code);
    EXPECT_EQ(prepared.error().message, c.message);
  }
}

// The eight derivatives of a 200 × 100 image, whatever its format: a
// thumbnail touching 384 × 384 and the full-size preview, per quarter turn.
TEST(ImageIntakeTest, MakesEightDerivativesInTurnOrder) {
  const RgbImage image = marked_image(200, 100);
  struct Accepted {
    std::string name;
    Bytes bytes;
    std::string_view mime;
  };
  const std::vector<Accepted> cases = {
      {"JPEG", jpeg_of(image), "image/jpeg"},
      {"progressive JPEG", progressive_444_jpeg(image), "image/jpeg"},
      {"PNG", png_of(image), "image/png"},
      {"WebP", webp_of(image), "image/webp"},
      {"JPEG of exactly 20 MiB", padded_to(jpeg_of(image), 20'971'520), "image/jpeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedPageImage prepared = must(prepare_page_image(c.bytes));
    EXPECT_EQ(prepared.original.bytes, c.bytes);
    EXPECT_EQ(prepared.original.mime, c.mime);
    EXPECT_EQ(prepared.original.width, 200u);
    EXPECT_EQ(prepared.original.height, 100u);
    ASSERT_EQ(prepared.derivatives.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      const PreparedDerivative& derivative = prepared.derivatives[i];
      const std::uint8_t turns = static_cast<std::uint8_t>(i / 2);
      const bool sideways = turns % 2 == 1;
      const bool thumbnail = i % 2 == 0;
      SCOPED_TRACE(i);
      EXPECT_EQ(derivative.purpose, thumbnail ? "thumbnail" : "preview");
      EXPECT_EQ(derivative.quarter_turns, turns);
      EXPECT_EQ(derivative.image.mime, "image/jpeg");
      const std::uint32_t long_side = thumbnail ? 384 : 200;
      const std::uint32_t short_side = thumbnail ? 192 : 100;
      EXPECT_EQ(derivative.image.width, sideways ? short_side : long_side);
      EXPECT_EQ(derivative.image.height, sideways ? long_side : short_side);
      const RgbImage decoded = decode_jpeg(derivative.image);
      EXPECT_EQ(decoded.width, derivative.image.width);
      EXPECT_EQ(decoded.height, derivative.image.height);
      // The red quarter starts top left and moves clockwise a corner per turn.
      const std::uint32_t w = decoded.width;
      const std::uint32_t h = decoded.height;
      const std::uint32_t corners[4][2] = {{w / 8, h / 8}, {w - 1 - w / 8, h / 8}, {w - 1 - w / 8, h - 1 - h / 8},
                                           {w / 8, h - 1 - h / 8}};
      EXPECT_GT(pixel_at(decoded, corners[turns][0], corners[turns][1]).r, 200);
      EXPECT_LT(pixel_at(decoded, corners[(turns + 2) % 4][0], corners[(turns + 2) % 4][1]).r, 50);
    }
  }
}

// 40 megapixels exactly is still taken (one row more is refused).
TEST(ImageIntakeTest, TakesAnImageOfExactlyFortyMegapixels) {
  const PreparedPageImage prepared = must(prepare_page_image(one_colour_png(10'000, 4'000)));
  EXPECT_EQ(prepared.original.width, 10'000u);
  EXPECT_EQ(prepared.original.height, 4'000u);
  ASSERT_EQ(prepared.derivatives.size(), 8u);
  EXPECT_EQ(prepared.derivatives[1].image.width, 3072u);
}

// A photograph taken sideways (orientation 6: turn a quarter clockwise to
// view) comes out upright, while the original keeps its stored dimensions.
TEST(ImageIntakeTest, OrientationSixYieldsUprightDerivatives) {
  const RgbImage stored = marked_image(200, 100);
  const Bytes exif = exif_with_orientation(6);
  const Bytes exif_tiff(exif.begin() + 6, exif.end());
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"JPEG APP1", with_exif_segment(jpeg_of(stored), exif)},
      {"PNG eXIf", png_of(stored, {.exif_tiff = &exif_tiff})},
      {"WebP EXIF", webp_with_exif(stored, exif_tiff)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const PreparedPageImage prepared = must(prepare_page_image(bytes));
    EXPECT_EQ(prepared.original.width, 200u);
    EXPECT_EQ(prepared.original.height, 100u);
    ASSERT_EQ(prepared.derivatives.size(), 8u);
    const PreparedJpeg& thumbnail = prepared.derivatives[0].image;
    const PreparedJpeg& preview = prepared.derivatives[1].image;
    EXPECT_EQ(thumbnail.width, 192u);
    EXPECT_EQ(thumbnail.height, 384u);
    EXPECT_EQ(preview.width, 100u);
    EXPECT_EQ(preview.height, 200u);
    // The stored top-left corner is the upright image's top-right one.
    const RgbImage upright = decode_jpeg(preview);
    EXPECT_GT(pixel_at(upright, 90, 10).r, 200);
    EXPECT_LT(pixel_at(upright, 10, 10).r, 50);
    EXPECT_LT(pixel_at(upright, 10, 190).r, 50);
  }
}

TEST(ImageIntakeTest, TransparencyComesOutWhite) {
  // Left half fully transparent black, right half opaque green.
  const std::uint32_t width = 64;
  const std::uint32_t height = 32;
  Bytes pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (x < width / 2) {
        pixels.insert(pixels.end(), {0, 0, 0, 0});
      } else {
        pixels.insert(pixels.end(), {0, 200, 0, 255});
      }
    }
  }
  const PreparedPageImage prepared = must(prepare_page_image(png_of(width, height, pixels, 4)));
  ASSERT_EQ(prepared.derivatives.size(), 8u);
  const RgbImage preview = decode_jpeg(prepared.derivatives[1].image);
  const Rgb clear = pixel_at(preview, 8, 16);
  const Rgb opaque = pixel_at(preview, 56, 16);
  EXPECT_GT(clear.r, 245);
  EXPECT_GT(clear.g, 245);
  EXPECT_GT(clear.b, 245);
  EXPECT_LT(opaque.r, 30);
  EXPECT_GT(opaque.g, 170);
}

// A progressive JPEG holds a coefficient buffer per component while it
// decodes; the decode is refused beforehand when that and the output pass
// the decoder's memory bound.
TEST(ImageIntakeTest, CountsProgressiveCoefficientsAgainstTheDecoderMemory) {
  const RgbImage image = solid_image(200, 100, {90, 60, 30});
  ImageIntakeLimits limits;
  limits.max_decoder_memory = 150'000;  // the output alone is 60,000 bytes
  EXPECT_TRUE(prepare_page_image(jpeg_of(image, {.full_colour_resolution = true}), limits).has_value());
  auto refused = prepare_page_image(progressive_444_jpeg(image), limits);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, kDamaged);
  limits.max_decoder_memory = 200'000;  // and 3 × 25 × 13 blocks of 128 bytes
  EXPECT_TRUE(prepare_page_image(progressive_444_jpeg(image), limits).has_value());
}

// A camera's progressive JPEG has about a dozen scans; each scan is a pass
// over every block, so a small file of hundreds of them would hold the image
// worker for seconds. Such a file is refused before any of it is decoded.
TEST(ImageIntakeTest, RefusesAJpegOfMoreScansThanAnyCamera) {
  const std::uint32_t limit = ImageIntakeLimits{}.max_jpeg_scans;
  const Bytes photograph = progressive_444_jpeg(marked_image(64, 48));  // 10 scans
  struct ScanCase {
    std::string name;
    Bytes bytes;
    bool imported;
  };
  const std::vector<ScanCase> counted = {
      {"12 scans", with_empty_scans(photograph, 64, 48, 2), true},
      {"as many scans as the limit", with_empty_scans(photograph, 64, 48, limit - 10), true},
      {"one scan more", with_empty_scans(photograph, 64, 48, limit - 9), false},
  };
  for (const auto& c : counted) {
    SCOPED_TRACE(c.name);
    auto prepared = prepare_page_image(c.bytes);
    EXPECT_EQ(prepared.has_value(), c.imported);
    if (!prepared) {
      EXPECT_EQ(prepared.error().message, kDamaged);
    }
  }

  // Each repeat of the last scan of a 4-megapixel image costs its decoder
  // several milliseconds; the refusal costs none of them.
  const RgbImage large{2000, 2000, Bytes(std::size_t{2000} * 2000 * 3, 120)};
  const Bytes large_jpeg = jpeg_of(large, {.progressive = true});
  for (std::size_t repeats : {240, 480}) {
    SCOPED_TRACE(repeats);
    const Bytes repeated = with_last_scan_repeated(large_jpeg, repeats);
    const auto start = std::chrono::steady_clock::now();
    auto prepared = prepare_page_image(repeated);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error().code, kInvalid);
    EXPECT_EQ(prepared.error().message, kDamaged);
    EXPECT_LT(elapsed, std::chrono::milliseconds(250));
  }
}

TEST(ImageIntakeTest, ScalesAWideImageToTheWorkingSide) {
  ImageIntakeLimits limits;
  limits.working_side = 300;
  const PreparedPageImage prepared = must(prepare_page_image(jpeg_of(solid_image(900, 450, {9, 9, 9})), limits));
  EXPECT_EQ(prepared.original.width, 900u);
  ASSERT_EQ(prepared.derivatives.size(), 8u);
  EXPECT_EQ(prepared.derivatives[1].image.width, 300u);
  EXPECT_EQ(prepared.derivatives[1].image.height, 150u);
}

// A preview over the bound at quality 70 shrinks by 0.85 a step; one whose
// longer side is already at the floor cannot shrink and is refused.
TEST(ImageIntakeTest, ShrinksThePreviewUnderTheBoundOrRefuses) {
  const RgbImage noisy = noisy_image(600, 400);
  const Bytes original = png_of(noisy);
  const std::size_t full_size_at_70 = must(encode_page_jpeg(noisy, 70)).bytes.size();

  ImageIntakeLimits shrinking;
  shrinking.preview_floor_side = 100;
  shrinking.preview_max_bytes = full_size_at_70 * 6 / 10;
  const PreparedPageImage prepared = must(prepare_page_image(original, shrinking));
  ASSERT_EQ(prepared.derivatives.size(), 8u);
  std::vector<std::uint32_t> steps = {600};
  while (steps.back() > 100) {
    steps.push_back(std::max<std::uint32_t>(100, static_cast<std::uint32_t>(steps.back() * 0.85)));
  }
  for (std::size_t i = 1; i < 8; i += 2) {
    const PreparedJpeg& preview = prepared.derivatives[i].image;
    SCOPED_TRACE(i);
    EXPECT_LE(preview.bytes.size(), shrinking.preview_max_bytes);
    const std::uint32_t longest = std::max(preview.width, preview.height);
    EXPECT_LT(longest, 600u);
    EXPECT_NE(std::find(steps.begin(), steps.end(), longest), steps.end()) << longest;
  }

  ImageIntakeLimits at_floor;  // floor 1280: a 600-pixel preview cannot shrink
  at_floor.preview_max_bytes = full_size_at_70 * 6 / 10;
  auto refused = prepare_page_image(original, at_floor);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "image_request_limit");
  EXPECT_EQ(refused.error().message,
            "This photograph needs a smaller extraction area. The original remains staged; choose a closer "
            "photograph.");
}

TEST(ImageIntakeTest, EncodeRefusesAnImageWithoutPixels) {
  auto encoded = encode_page_jpeg(RgbImage{0, 0, {}}, 80);
  ASSERT_FALSE(encoded.has_value());
  EXPECT_EQ(encoded.error().code, "image_invalid");
  EXPECT_EQ(encoded.error().message, "The image preview could not be prepared.");
}

}  // namespace
}  // namespace kelvra::app
