// Image intake of one photographed page, as finish_page_import runs it: a
// 12-megapixel camera JPEG taken sideways (orientation 6), and a noisy
// 3072 × 3072 PNG whose previews only fit the bound after shrinking. The
// inputs are made once per benchmark; each iteration prepares a copy of the
// original, since the intake takes its buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/pages/image_intake.h"
#include "app/testing/image_fixtures.h"

namespace kelvra::app {
namespace {

std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1'103'515'245u + 12'345u;
  return state >> 24;
}

// A smooth scene with a little sensor noise, as a photograph of a page has.
RgbImage photograph_like(std::uint32_t width, std::uint32_t height) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
  std::uint32_t state = 7;
  std::uint8_t* pixel = image.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x, pixel += 3) {
      const int noise = static_cast<int>(next_random(state) % 9) - 4;
      const int ink = (y / 40) % 3 == 0 && (x / 7) % 5 != 0 ? -120 : 0;  // lines of writing
      pixel[0] = static_cast<std::uint8_t>(std::clamp(200 + ink + noise + static_cast<int>(x * 40 / width), 0, 255));
      pixel[1] = static_cast<std::uint8_t>(std::clamp(195 + ink + noise + static_cast<int>(y * 40 / height), 0, 255));
      pixel[2] = static_cast<std::uint8_t>(std::clamp(180 + ink + noise, 0, 255));
    }
  }
  return image;
}

// Noise of 16 levels a channel: compresses to about half in PNG (so the
// file stays under 20 MiB) and badly in JPEG.
RgbImage noisy(std::uint32_t side) {
  RgbImage image{side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 3)};
  std::uint32_t state = 11;
  for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(96 + next_random(state) % 16 * 4);
  return image;
}

void prepare_repeatedly(benchmark::State& state, const std::vector<std::uint8_t>& original) {
  std::size_t preview_bytes = 0;
  std::uint32_t preview_side = 0;
  for (auto _ : state) {
    auto prepared = prepare_page_image(original);
    if (!prepared) {
      state.SkipWithError(prepared.error().message.c_str());
      return;
    }
    preview_bytes = prepared->derivatives[1].image.bytes.size();
    preview_side = std::max(prepared->derivatives[1].image.width, prepared->derivatives[1].image.height);
  }
  state.counters["original_bytes"] = static_cast<double>(original.size());
  state.counters["preview_bytes"] = static_cast<double>(preview_bytes);
  state.counters["preview_side"] = static_cast<double>(preview_side);
}

void BM_sideways_12mp_jpeg(benchmark::State& state) {
  static const std::vector<std::uint8_t> original = testing::with_exif_segment(
      testing::jpeg_of(photograph_like(4000, 3000), {.quality = 92}), testing::exif_with_orientation(6));
  prepare_repeatedly(state, original);
}
BENCHMARK(BM_sideways_12mp_jpeg)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_noisy_3072_png(benchmark::State& state) {
  static const std::vector<std::uint8_t> original = testing::png_of(noisy(3072));
  prepare_repeatedly(state, original);
}
BENCHMARK(BM_noisy_3072_png)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app
