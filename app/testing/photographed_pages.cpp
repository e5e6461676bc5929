/*
 * Makes small JPEG images from a seed and takes them through three service commands: begin, write
 * and finish. Staging hands on the publication token that the begin command answered, and
 * finishing sends it back with the same import id. A refused begin or finish is recorded as a test
 * failure and yields an empty string.
 */
#include "app/testing/photographed_pages.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

ImageBytes seeded_photograph(int seed) {
  RgbImage image{40, 30, std::vector<std::uint8_t>(40 * 30 * 3)};
  // The cast keeps the low eight bits of the product: with seed 3, byte 100 is 300 mod 256 = 44.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * seed);
  return jpeg_of(image);
}

std::string stage_photograph(TestService& test, const std::string& notebook_id, const std::string& import_id,
                             const ImageBytes& bytes) {
  const std::span<const std::uint8_t> view(bytes);
  auto begun = test.run("begin_page_import", {{"notebookId", notebook_id},
                                              {"importId", import_id},
                                              {"name", "Page"},
                                              {"mime", "image/jpeg"},
                                              {"origin", "camera"},
                                              {"byteLength", bytes.size()},
                                              {"sha256", core::sha256_hex(view)}});
  EXPECT_TRUE(begun) << begun.error().message;
  // One chunk at offset 0 carries the whole image, so its digest equals the one declared at the
  // begin. EXPECT_TRUE does not return, so this runs even after a refused begin.
  auto written = test.run("write_page_import_chunk", {{"notebookId", notebook_id},
                                                      {"importId", import_id},
                                                      {"offset", 0},
                                                      {"bytes", base64_text(view)},
                                                      {"sha256", core::sha256_hex(view)}});
  EXPECT_TRUE(written) << written.error().message;
  return begun ? (*begun)["publicationToken"].get<std::string>() : std::string();
}

std::string add_photographed_page(TestService& test, const std::string& notebook_id, const std::string& import_id,
                                  const ImageBytes& bytes) {
  const std::string token = stage_photograph(test, notebook_id, import_id, bytes);
  auto finished =
      test.run("finish_page_import", test.edit(notebook_id, {{"importId", import_id}, {"publicationToken", token}}));
  if (!finished) {
    ADD_FAILURE() << finished.error().message;
    return "";
  }
  // Takes the last entry of the answered page list, so it relies on the new page standing at the
  // end.
  return (*finished)["changes"]["pages"]["entries"].back()["pageVersionId"].get<std::string>();
}

}  // namespace kelvra::app::testing
