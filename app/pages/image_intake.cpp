#include "app/pages/image_intake.h"

#include <turbojpeg.h>
#include <png.h>
#include <webp/decode.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace kelvra::app {
namespace {
namespace intake {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kImageInvalid = "image_invalid";
constexpr std::string_view kImageLimit = "image_limit";

AppError too_large_error() { return new_app_error(kImageLimit, "Use an image of at most 20 MiB."); }
AppError heic_error() {
  return new_app_error(kImageInvalid,
                       "HEIC decoding is available on the Mac and the iPhone. Use JPEG, PNG or WebP here.");
}
AppError format_error() { return new_app_error(kImageInvalid, "Choose a JPEG, PNG, WebP or HEIC image."); }
AppError animation_error() { return new_app_error(kImageInvalid, "Choose a still image rather than an animation."); }
AppError open_error() { return new_app_error(kImageInvalid, "This image could not be decoded."); }
AppError pixels_error() { return new_app_error(kImageLimit, "Use an image of at most 40 megapixels."); }
// The codec libraries' own failures are replaced by these two: their texts
// say nothing a student can act on.
AppError image_orientation_error() {
  return new_app_error(kImageInvalid, "This image has invalid orientation metadata.");
}
AppError image_decode_error() {
  return new_app_error(kImageInvalid, "This image is damaged or exceeds the decoding limit.");
}
AppError encode_error() { return new_app_error(kImageInvalid, "The image preview could not be prepared."); }
AppError preview_limit_error() {
  return new_app_error("image_request_limit",
                       "This photograph needs a smaller extraction area. The original remains staged; choose a "
                       "closer photograph.");
}

bool has_tag(Bytes bytes, std::size_t at, std::string_view tag) {
  return at + tag.size() <= bytes.size() && std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

std::uint32_t big_endian_32(Bytes bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         std::uint32_t{bytes[at + 3]};
}

std::uint32_t little_endian_32(Bytes bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

enum class Format { Jpeg, Png, Webp };

std::optional<Format> recognise_format(Bytes bytes) {
  if (has_tag(bytes, 0, "\x89PNG\r\n\x1a\n")) return Format::Png;
  if (has_tag(bytes, 0, "\xff\xd8\xff")) return Format::Jpeg;
  if (has_tag(bytes, 0, "RIFF") && has_tag(bytes, 8, "WEBP")) return Format::Webp;
  return std::nullopt;
}

bool is_heic(Bytes bytes) {
  if (bytes.size() <= 11 || !has_tag(bytes, 4, "ftyp")) return false;
  for (std::string_view brand : {"mif1", "heic", "hevc", "heix", "hevx"}) {
    if (has_tag(bytes, 8, brand)) return true;
  }
  return false;
}

// A chunk's data within the file.
struct Chunk {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The first PNG chunk of the given type, walking from the signature. The
// walk stops at the end of the file, so a chunk after the image data counts.
std::optional<Chunk> find_png_chunk(Bytes bytes, std::string_view type) {
  std::uint64_t position = 8;
  while (position + 8 <= bytes.size()) {
    const auto at = static_cast<std::size_t>(position);
    const std::uint32_t length = big_endian_32(bytes, at);
    if (has_tag(bytes, at + 4, type)) {
      return Chunk{at + 8, std::min<std::size_t>(length, bytes.size() - (at + 8))};
    }
    position += 12 + std::uint64_t{length};
  }
  return std::nullopt;
}

// The first chunk of the given type in a WebP file's RIFF container; chunks
// are padded to an even size.
std::optional<Chunk> find_webp_chunk(Bytes bytes, std::string_view type) {
  std::uint64_t position = 12;
  while (position + 8 <= bytes.size()) {
    const auto at = static_cast<std::size_t>(position);
    const std::uint32_t size = little_endian_32(bytes, at + 4);
    if (has_tag(bytes, at, type)) {
      return Chunk{at + 8, std::min<std::size_t>(size, bytes.size() - (at + 8))};
    }
    position += 8 + std::uint64_t{size} + (size & 1u);
  }
  return std::nullopt;
}

// What the marker segments before the first scan tell of a JPEG.
struct JpegHeader {
  std::optional<Chunk> exif;  // the APP1 payload, from its "Exif" header on
  bool progressive = false;
  // Per component: horizontal and vertical sampling factors.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sampling;
  // Scan headers before the end of image.
  std::uint32_t scans = 0;
};

bool is_frame_marker(std::uint8_t marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// One walk over the markers. Up to the first scan header it reads the
// header's fields; from there on it only counts scan headers: marker
// segments are skipped by their lengths, and in the entropy-coded data a
// marker is 0xFF followed by a byte other than 0x00 (a stuffed 0xFF) or 0xD0
// to 0xD7 (a restart), further 0xFF bytes before it being fill.
JpegHeader read_jpeg_header(Bytes bytes) {
  JpegHeader header;
  std::size_t position = 2;
  bool scanning = false;
  while (position + 1 < bytes.size()) {
    if (bytes[position] != 0xff) {
      if (!scanning) break;
      const auto next = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(position), bytes.end(), 0xff);
      position = static_cast<std::size_t>(next - bytes.begin());
      continue;
    }
    const std::uint8_t marker = bytes[position + 1];
    if (marker == 0xff) {
      position += 1;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8) || (scanning && marker == 0x00)) {
      position += 2;
      continue;
    }
    if (marker == 0xd9 || position + 4 > bytes.size()) break;
    const std::size_t length = (std::size_t{bytes[position + 2]} << 8) | bytes[position + 3];
    if (marker == 0xda) {
      ++header.scans;
      scanning = true;
    }
    if (scanning) {
      position += 2 + length;
      continue;
    }
    if (length < 2 || position + 2 + length > bytes.size()) break;
    const std::size_t data = position + 4;
    const std::size_t data_length = length - 2;
    if (marker == 0xe1 && !header.exif && has_tag(bytes, data, std::string_view("Exif\0\0", 6))) {
      header.exif = Chunk{data, data_length};
    } else if (is_frame_marker(marker) && header.sampling.empty() && data_length >= 6) {
      header.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
      const std::size_t components = bytes[data + 5];
      if (data_length >= 6 + 3 * components) {
        for (std::size_t i = 0; i < components; ++i) {
          const std::uint8_t factors = bytes[data + 6 + 3 * i + 1];
          header.sampling.emplace_back(std::max<std::uint32_t>(1, factors >> 4), std::max<std::uint32_t>(1, factors & 0x0f));
        }
      }
    }
    position += 2 + length;
  }
  return header;
}

// What decoding a JPEG holds at once: the RGB output and, for a progressive
// file, a coefficient buffer per component (64 two-byte coefficients per
// 8 × 8 block, the blocks padded to whole sampling units). TurboJPEG cannot be
// capped itself, so the decode is refused beforehand from these figures.
std::uint64_t jpeg_decode_memory(const JpegHeader& header, std::uint32_t width, std::uint32_t height) {
  std::uint64_t memory = std::uint64_t{width} * height * 3;
  if (!header.progressive || header.sampling.empty()) return memory;
  std::uint32_t max_h = 1;
  std::uint32_t max_v = 1;
  for (const auto& [h, v] : header.sampling) {
    max_h = std::max(max_h, h);
    max_v = std::max(max_v, v);
  }
  const auto round_up = [](std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; };
  for (const auto& [h, v] : header.sampling) {
    const std::uint64_t blocks_wide = (std::uint64_t{width} * h + 8 * max_h - 1) / (8 * max_h);
    const std::uint64_t blocks_high = (std::uint64_t{height} * v + 8 * max_v - 1) / (8 * max_v);
    memory += round_up(blocks_wide, h) * round_up(blocks_high, v) * 64 * 2;
  }
  return memory;
}

// The orientation in an EXIF block (a TIFF structure, with or without the
// "Exif" header that JPEG puts before it). No orientation entry means 1.
Result<int> exif_orientation(Bytes block) {
  const std::string_view exif_header("Exif\0\0", 6);
  std::vector<std::uint8_t> data;
  if (!has_tag(block, 0, exif_header)) data.assign(exif_header.begin(), exif_header.end());
  data.insert(data.end(), block.begin(), block.end());
  // libexif takes a block whose TIFF header or first directory is unreadable
  // as an empty one; that is not "no orientation".
  const Bytes tiff = Bytes(data).subspan(6);
  const bool intel = has_tag(tiff, 0, std::string_view("II*\0", 4));
  const bool motorola = has_tag(tiff, 0, std::string_view("MM\0*", 4));
  if (!intel && !motorola) return std::unexpected(image_orientation_error());
  const std::uint32_t first_directory = intel ? little_endian_32(tiff, 4) : big_endian_32(tiff, 4);
  if (std::uint64_t{first_directory} + 2 > tiff.size()) return std::unexpected(image_orientation_error());

  std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new(), exif_data_unref);
  if (!exif) return std::unexpected(image_orientation_error());
  // Read the block as it is, without filling in entries the standard asks for.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif.get(), data.data(), static_cast<unsigned int>(data.size()));
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr) return 1;
  if (entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 || entry->data == nullptr) {
    return std::unexpected(image_orientation_error());
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  if (value < 1 || value > 8) return std::unexpected(image_orientation_error());
  return value;
}

Result<int> block_orientation(Bytes bytes, const std::optional<Chunk>& block) {
  if (!block) return 1;
  return exif_orientation(bytes.subspan(block->offset, block->length));
}

// An image with 8 bits per channel: 3 (RGB) or 4 (RGBA) channels.
struct Raster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 3;
  std::vector<std::uint8_t> pixels;
};

// ---- PNG ----
// libpng reports errors by longjmp. It only ever jumps across the small
// functions below, whose frames hold plain values and pointers into memory
// owned further up; no C++ object with a destructor lives between a setjmp
// and the libpng call that may jump back to it.

struct PngFrame {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
  png_structp png;
  png_infop info;
  std::uint32_t width;
  std::uint32_t height;
};

void png_frame_read(png_structp png, png_bytep out, png_size_t length) {
  auto* frame = static_cast<PngFrame*>(png_get_io_ptr(png));
  if (length > frame->size - frame->position) png_error(png, "truncated");
  std::memcpy(out, frame->data + frame->position, length);
  frame->position += length;
}

[[noreturn]] void png_frame_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_frame_warning(png_structp, png_const_charp) {}

// Opens the decoder with its limits and reads the header up to the image
// data. The caller destroys the structures whatever the outcome.
bool png_frame_open(PngFrame* frame, std::uint32_t max_side, std::uint64_t max_memory) {
  frame->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_frame_error, png_frame_warning);
  if (frame->png == nullptr) return false;
  frame->info = png_create_info_struct(frame->png);
  if (frame->info == nullptr) return false;
  if (setjmp(png_jmpbuf(frame->png))) return false;
  png_set_user_limits(frame->png, max_side, max_side);
  png_set_chunk_malloc_max(frame->png, static_cast<png_alloc_size_t>(max_memory));
  png_set_read_fn(frame->png, frame, png_frame_read);
  png_read_info(frame->png, frame->info);
  frame->width = png_get_image_width(frame->png, frame->info);
  frame->height = png_get_image_height(frame->png, frame->info);
  return true;
}

// Decodes every row as RGBA into `out` (width × height × 4 bytes).
bool png_frame_decode(PngFrame* frame, std::uint8_t* out) {
  if (setjmp(png_jmpbuf(frame->png))) return false;
  png_set_expand(frame->png);
  png_set_strip_16(frame->png);
  png_set_gray_to_rgb(frame->png);
  png_set_add_alpha(frame->png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(frame->png);
  png_read_update_info(frame->png, frame->info);
  const std::size_t stride = std::size_t{frame->width} * 4;
  if (png_get_rowbytes(frame->png, frame->info) != stride) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < frame->height; ++y) png_read_row(frame->png, out + y * stride, nullptr);
  }
  return true;
}

struct PngDecoder {
  PngFrame frame{};
  PngDecoder() = default;
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;
  ~PngDecoder() {
    if (frame.png != nullptr) png_destroy_read_struct(&frame.png, frame.info != nullptr ? &frame.info : nullptr, nullptr);
  }
};

// ---- the three decoders behind one shape ----

struct TjDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDestroy>;

struct OpenImage {
  Format format = Format::Jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // JPEG
  TjHandle turbo;
  JpegHeader jpeg;
  // PNG
  std::unique_ptr<PngDecoder> png;
};

Result<OpenImage> open_image(Bytes bytes, Format format, const ImageIntakeLimits& limits) {
  OpenImage image;
  image.format = format;
  switch (format) {
    case Format::Jpeg: {
      image.turbo.reset(tjInitDecompress());
      if (!image.turbo) return std::unexpected(open_error());
      int width = 0;
      int height = 0;
      int subsampling = 0;
      int colorspace = 0;
      if (tjDecompressHeader3(image.turbo.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                              &height, &subsampling, &colorspace) != 0 ||
          width < 0 || height < 0) {
        return std::unexpected(open_error());
      }
      // A file that ends before its frame header reads as tables only, which
      // TurboJPEG accepts without dimensions: a damaged image, not an empty one.
      if (width == 0 || height == 0) return std::unexpected(image_decode_error());
      image.width = static_cast<std::uint32_t>(width);
      image.height = static_cast<std::uint32_t>(height);
      image.jpeg = read_jpeg_header(bytes);
      break;
    }
    case Format::Png: {
      image.png = std::make_unique<PngDecoder>();
      PngFrame& frame = image.png->frame;
      frame.data = bytes.data();
      frame.size = bytes.size();
      if (!png_frame_open(&frame, limits.max_decoder_side, limits.max_decoder_memory)) {
        return std::unexpected(open_error());
      }
      image.width = frame.width;
      image.height = frame.height;
      break;
    }
    case Format::Webp: {
      WebPBitstreamFeatures features;
      if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        return std::unexpected(open_error());
      }
      if (features.has_animation) return std::unexpected(animation_error());
      image.width = static_cast<std::uint32_t>(features.width);
      image.height = static_cast<std::uint32_t>(features.height);
      break;
    }
  }
  if (image.width > limits.max_decoder_side || image.height > limits.max_decoder_side) {
    return std::unexpected(open_error());
  }
  return image;
}

Result<int> read_orientation(Bytes bytes, const OpenImage& image) {
  switch (image.format) {
    case Format::Jpeg: return block_orientation(bytes, image.jpeg.exif);
    case Format::Png: return block_orientation(bytes, find_png_chunk(bytes, "eXIf"));
    case Format::Webp: return block_orientation(bytes, find_webp_chunk(bytes, "EXIF"));
  }
  return 1;
}

Result<Raster> decode_image(Bytes bytes, OpenImage& image, const ImageIntakeLimits& limits) {
  Raster raster;
  raster.width = image.width;
  raster.height = image.height;
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  switch (image.format) {
    case Format::Jpeg: {
      // TurboJPEG's own scan limit is 500, seconds of work for a large
      // image, so the scans are counted first.
      if (image.jpeg.scans > limits.max_jpeg_scans ||
          jpeg_decode_memory(image.jpeg, image.width, image.height) > limits.max_decoder_memory) {
        return std::unexpected(image_decode_error());
      }
      raster.channels = 3;
      raster.pixels.resize(pixels * 3);
      // Any warning fails the decode too: libjpeg fills a truncated file
      // with grey and only warns. The decoder stops at the first one rather
      // than reading on through a file already refused.
      if (tjDecompress2(image.turbo.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), raster.pixels.data(),
                        static_cast<int>(image.width), 0, static_cast<int>(image.height), TJPF_RGB,
                        TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING) != 0) {
        return std::unexpected(image_decode_error());
      }
      break;
    }
    case Format::Png: {
      if (pixels * 4 > limits.max_decoder_memory) return std::unexpected(image_decode_error());
      raster.channels = 4;
      raster.pixels.resize(pixels * 4);
      if (!png_frame_decode(&image.png->frame, raster.pixels.data())) return std::unexpected(image_decode_error());
      break;
    }
    case Format::Webp: {
      if (pixels * 4 > limits.max_decoder_memory) return std::unexpected(image_decode_error());
      raster.channels = 4;
      raster.pixels.resize(pixels * 4);
      if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), raster.pixels.data(), raster.pixels.size(),
                             static_cast<int>(image.width) * 4) == nullptr) {
        return std::unexpected(image_decode_error());
      }
      break;
    }
  }
  return raster;
}

// ---- pixel work ----

// Fills `turned` row by row from the source pixel at `start`, stepping by
// `step_x` pixels along a row and `step_y` from one row to the next.
template <std::size_t kChannels>
void copy_walk(const std::uint8_t* in, Raster& turned, std::int64_t start, std::int64_t step_x, std::int64_t step_y) {
  std::uint8_t* out = turned.pixels.data();
  for (std::uint32_t y = 0; y < turned.height; ++y) {
    std::int64_t at = start + std::int64_t{y} * step_y;
    for (std::uint32_t x = 0; x < turned.width; ++x, at += step_x, out += kChannels) {
      const std::uint8_t* pixel = in + static_cast<std::size_t>(at) * kChannels;
      for (std::size_t c = 0; c < kChannels; ++c) out[c] = pixel[c];
    }
  }
}

// The image as the EXIF orientation (1 to 8) means it to be seen. Each
// orientation reads the source from one corner with a step along x and a
// step along y; 6 is a quarter turn clockwise, 3 a half turn, 8 three quarters.
Raster apply_orientation(const Raster& source, int orientation) {
  if (orientation == 1) return source;
  const std::int64_t w = source.width;
  const std::int64_t h = source.height;
  struct Walk {
    std::int64_t start, step_x, step_y;
  };
  Walk walk{};
  switch (orientation) {
    case 2: walk = {w - 1, -1, w}; break;
    case 3: walk = {(h - 1) * w + w - 1, -1, -w}; break;
    case 4: walk = {(h - 1) * w, 1, -w}; break;
    case 5: walk = {0, w, 1}; break;
    case 6: walk = {(h - 1) * w, -w, 1}; break;
    case 7: walk = {(h - 1) * w + w - 1, -w, -1}; break;
    default: walk = {w - 1, w, -1}; break;  // 8
  }
  const bool swaps = orientation >= 5;
  Raster turned;
  turned.width = swaps ? source.height : source.width;
  turned.height = swaps ? source.width : source.height;
  turned.channels = source.channels;
  turned.pixels.resize(source.pixels.size());
  if (source.channels == 3) {
    copy_walk<3>(source.pixels.data(), turned, walk.start, walk.step_x, walk.step_y);
  } else {
    copy_walk<4>(source.pixels.data(), turned, walk.start, walk.step_x, walk.step_y);
  }
  return turned;
}

Raster rotate_quarter_turns(const Raster& source, int quarter_turns) {
  static constexpr std::array<int, 4> kOrientationOfTurns = {1, 6, 3, 8};
  return apply_orientation(source, kOrientationOfTurns[static_cast<std::size_t>(quarter_turns)]);
}

// Triangle-filter weights from `in` samples to `out`, in fixed point with
// 14 fraction bits; each output sample's weights add up to exactly 1. When
// shrinking, the triangle widens to the scale so every source sample counts.
constexpr int kWeightBits = 14;

struct Taps {
  std::size_t width = 0;  // taps per output sample
  std::vector<std::uint32_t> first;
  std::vector<std::int32_t> weights;  // out × width
};

Taps triangle_taps(std::uint32_t in, std::uint32_t out) {
  const double scale = static_cast<double>(out) / in;
  const double support = scale < 1.0 ? 1.0 / scale : 1.0;
  Taps taps;
  taps.width = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  taps.first.resize(out);
  taps.weights.assign(std::size_t{out} * taps.width, 0);
  std::vector<double> raw(taps.width);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double center = (i + 0.5) / scale;
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(center - support)));
    const auto hi = std::min<std::int64_t>(in, static_cast<std::int64_t>(std::ceil(center + support)));
    const std::size_t count = std::min<std::size_t>(taps.width, static_cast<std::size_t>(std::max<std::int64_t>(1, hi - lo)));
    double total = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const double distance = std::abs((static_cast<double>(lo) + static_cast<double>(k) + 0.5 - center) / support);
      raw[k] = std::max(0.0, 1.0 - distance);
      total += raw[k];
    }
    if (total <= 0) {
      raw[0] = 1;
      total = 1;
    }
    std::int32_t* weights = &taps.weights[std::size_t{i} * taps.width];
    std::int32_t sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < count; ++k) {
      weights[k] = static_cast<std::int32_t>(std::lround(raw[k] / total * (1 << kWeightBits)));
      sum += weights[k];
      if (weights[k] > weights[largest]) largest = k;
    }
    weights[largest] += (1 << kWeightBits) - sum;
    taps.first[i] = static_cast<std::uint32_t>(lo);
  }
  return taps;
}

std::uint8_t fixed_to_byte(std::int32_t value) {
  return static_cast<std::uint8_t>(std::clamp((value + (1 << (kWeightBits - 1))) >> kWeightBits, 0, 255));
}

// Scales every row of the source to `width` pixels into `out`.
template <std::size_t kChannels>
void resize_rows(const Raster& source, const Taps& across, std::uint32_t width, std::uint8_t* out) {
  for (std::uint32_t y = 0; y < source.height; ++y) {
    const std::uint8_t* row = source.pixels.data() + std::size_t{y} * source.width * kChannels;
    for (std::uint32_t x = 0; x < width; ++x, out += kChannels) {
      const std::int32_t* weights = &across.weights[std::size_t{x} * across.width];
      const std::size_t first = across.first[x];
      const std::size_t count = std::min<std::size_t>(across.width, source.width - first);
      std::array<std::int32_t, kChannels> sum{};
      const std::uint8_t* pixel = row + first * kChannels;
      for (std::size_t k = 0; k < count; ++k, pixel += kChannels) {
        for (std::size_t c = 0; c < kChannels; ++c) sum[c] += weights[k] * pixel[c];
      }
      for (std::size_t c = 0; c < kChannels; ++c) out[c] = fixed_to_byte(sum[c]);
    }
  }
}

Raster resize(const Raster& source, std::uint32_t width, std::uint32_t height) {
  if (width == source.width && height == source.height) return source;
  const std::size_t channels = source.channels;
  // Rows first, then columns.
  const Taps across = triangle_taps(source.width, width);
  std::vector<std::uint8_t> wide(std::size_t{width} * source.height * channels);
  if (channels == 3) {
    resize_rows<3>(source, across, width, wide.data());
  } else {
    resize_rows<4>(source, across, width, wide.data());
  }
  const Taps down = triangle_taps(source.height, height);
  Raster result;
  result.width = width;
  result.height = height;
  result.channels = source.channels;
  result.pixels.resize(std::size_t{width} * height * channels);
  const std::size_t row_length = std::size_t{width} * channels;
  std::vector<std::int32_t> sum(row_length);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const std::int32_t* weights = &down.weights[std::size_t{y} * down.width];
    const std::size_t first = down.first[y];
    const std::size_t count = std::min<std::size_t>(down.width, source.height - first);
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t weight = weights[k];
      if (weight == 0) continue;
      const std::uint8_t* row = wide.data() + (first + k) * row_length;
      for (std::size_t i = 0; i < row_length; ++i) sum[i] += weight * row[i];
    }
    std::uint8_t* out = result.pixels.data() + std::size_t{y} * row_length;
    for (std::size_t i = 0; i < row_length; ++i) out[i] = fixed_to_byte(sum[i]);
  }
  return result;
}

// Scales by min(box width ÷ width, box height ÷ height), each side rounded to
// the nearest integer and at least 1; a smaller image is enlarged.
Raster resize_to_fit(const Raster& source, std::uint32_t box_width, std::uint32_t box_height) {
  const double scale = std::min(static_cast<double>(box_width) / source.width,
                                static_cast<double>(box_height) / source.height);
  const auto side = [scale](std::uint32_t length) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(length * scale)));
  };
  return resize(source, side(source.width), side(source.height));
}

// Lays every pixel over white and drops the alpha channel.
Raster flatten_over_white(Raster source) {
  if (source.channels == 3) return source;
  Raster flat;
  flat.width = source.width;
  flat.height = source.height;
  flat.channels = 3;
  const std::size_t count = std::size_t{source.width} * source.height;
  flat.pixels.resize(count * 3);
  const std::uint8_t* in = source.pixels.data();
  std::uint8_t* out = flat.pixels.data();
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
    const std::uint32_t alpha = in[3];
    for (std::size_t c = 0; c < 3; ++c) {
      out[c] = static_cast<std::uint8_t>(((255 - alpha) * 255 + in[c] * alpha) / 255);
    }
  }
  return flat;
}

// A 4:2:0 JPEG of packed RGB rows.
Result<PreparedJpeg> compress_jpeg(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, int quality) {
  // The largest side a JPEG frame can state.
  constexpr std::uint32_t kJpegMaxSide = 65'535;
  if (width == 0 || height == 0 || width > kJpegMaxSide || height > kJpegMaxSide) {
    return std::unexpected(encode_error());
  }
  TjHandle compressor(tjInitCompress());
  if (!compressor) return std::unexpected(encode_error());
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(compressor.get(), pixels, static_cast<int>(width), 0, static_cast<int>(height),
                                 TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0);
  std::unique_ptr<unsigned char, decltype(&tjFree)> owned(buffer, tjFree);
  if (failed != 0 || buffer == nullptr) return std::unexpected(encode_error());
  PreparedJpeg jpeg;
  jpeg.bytes.assign(buffer, buffer + size);
  jpeg.mime = "image/jpeg";
  jpeg.width = width;
  jpeg.height = height;
  return jpeg;
}

Result<PreparedJpeg> encode(const Raster& raster, int quality) {
  return compress_jpeg(raster.pixels.data(), raster.width, raster.height, quality);
}

std::uint32_t longest_side(const Raster& raster) { return std::max(raster.width, raster.height); }

// The preview: the best quality that fits the bound at full size, then
// quality 70 at shrinking sizes down to the floor.
Result<PreparedJpeg> make_preview(const Raster& turned, const ImageIntakeLimits& limits) {
  for (int quality : {90, 80}) {
    auto jpeg = encode(turned, quality);
    if (!jpeg) return jpeg;
    if (jpeg->bytes.size() <= limits.preview_max_bytes) return jpeg;
  }
  const std::uint32_t floor_side = std::min(longest_side(turned), limits.preview_floor_side);
  Raster current = turned;
  while (true) {
    auto jpeg = encode(current, 70);
    if (!jpeg) return jpeg;
    if (jpeg->bytes.size() <= limits.preview_max_bytes) return jpeg;
    const std::uint32_t longest = longest_side(current);
    if (longest <= floor_side) return std::unexpected(preview_limit_error());
    const double shrunk = std::clamp(longest * limits.preview_shrink, 0.0, 4'294'967'295.0);
    const std::uint32_t target = std::max(static_cast<std::uint32_t>(shrunk), floor_side);
    current = resize_to_fit(current, target, target);
  }
}

}  // namespace intake
}  // namespace

Result<PreparedJpeg> encode_page_jpeg(const RgbImage& image, int quality) {
  if (image.pixels.size() != std::size_t{image.width} * image.height * 3) return std::unexpected(intake::encode_error());
  return intake::compress_jpeg(image.pixels.data(), image.width, image.height, quality);
}

Result<PreparedPageImage> prepare_page_image(std::vector<std::uint8_t> original, const ImageIntakeLimits& limits) {
  using namespace intake;
  const Bytes bytes(original);
  if (bytes.empty() || bytes.size() > limits.max_original_bytes) return std::unexpected(too_large_error());
  if (is_heic(bytes)) return std::unexpected(heic_error());
  const std::optional<Format> format = recognise_format(bytes);
  if (!format) return std::unexpected(format_error());
  if ((*format == Format::Png && find_png_chunk(bytes, "acTL")) ||
      (*format == Format::Webp && find_webp_chunk(bytes, "ANIM"))) {
    return std::unexpected(animation_error());
  }

  auto opened = open_image(bytes, *format, limits);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const std::uint32_t width = opened->width;
  const std::uint32_t height = opened->height;
  if (width == 0 || height == 0 || std::uint64_t{width} * height > limits.max_pixels) {
    return std::unexpected(pixels_error());
  }
  const auto orientation = read_orientation(bytes, *opened);
  if (!orientation) return std::unexpected(orientation.error());
  auto decoded = decode_image(bytes, *opened, limits);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  opened = {};

  // Scaling to fit the square working box commutes with every orientation,
  // so the image is scaled first and the turn moves fewer pixels.
  Raster working = std::move(*decoded);
  if (longest_side(working) > limits.working_side) {
    working = resize_to_fit(working, limits.working_side, limits.working_side);
  }
  if (*orientation != 1) working = apply_orientation(working, *orientation);
  working = flatten_over_white(std::move(working));

  // Scaling to the square thumbnail box commutes with the quarter turns too:
  // the working image is scaled once and each thumbnail turned from it.
  const Raster thumbnail_upright = resize_to_fit(working, limits.thumbnail_side, limits.thumbnail_side);
  PreparedPageImage prepared;
  prepared.derivatives.reserve(8);
  for (int quarter_turns = 0; quarter_turns < 4; ++quarter_turns) {
    const Raster turned_copy = quarter_turns == 0 ? Raster{} : rotate_quarter_turns(working, quarter_turns);
    const Raster& turned = quarter_turns == 0 ? working : turned_copy;
    auto thumbnail = encode(rotate_quarter_turns(thumbnail_upright, quarter_turns), limits.thumbnail_quality);
    if (!thumbnail) return std::unexpected(std::move(thumbnail.error()));
    prepared.derivatives.push_back(
        {"thumbnail", static_cast<std::uint8_t>(quarter_turns), std::move(*thumbnail)});
    auto preview = make_preview(turned, limits);
    if (!preview) return std::unexpected(std::move(preview.error()));
    prepared.derivatives.push_back({"preview", static_cast<std::uint8_t>(quarter_turns), std::move(*preview)});
  }
  prepared.original = {std::move(original), *format == Format::Jpeg  ? "image/jpeg"
                                            : *format == Format::Png ? "image/png"
                                                                     : "image/webp",
                       width, height};
  return prepared;
}

}  // namespace kelvra::app
