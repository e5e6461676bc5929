#pragma once

// Page records written straight into a test store, the way finishing an
// import leaves them: a source page, its original image, one page version
// and a preview and a thumbnail for each rotation. Tests of the page reads
// build on them without the import machinery.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/document/ids.h"
#include "app/json/page_json.h"
#include "app/store/sql.h"
#include "core/json/codec.h"

namespace kelvra::app::testing {

inline void must(bool ok) {
  if (!ok) std::abort();
}

// An image of `byte_count` bytes whose digest text is unique to it.
inline ImageAsset add_test_image(StoreConnection& connection, const std::string& notebook_id,
                                 std::size_t byte_count = 8) {
  ImageAsset asset{.id = new_uuid_text(),
                   .notebook_id = notebook_id,
                   .sha256 = new_uuid_text(),
                   .mime = "image/png",
                   .byte_length = byte_count,
                   .width = 40,
                   .height = 30};
  must(store_execute(connection, "INSERT INTO image_assets VALUES(?1,?2,?3,?4,?5)",
                     {asset.id, notebook_id, asset.sha256, core::write_json_text(asset).value(),
                      SqlBytes(byte_count, 7)})
           .has_value());
  return asset;
}

struct TestPage {
  std::string page_id;
  PageVersion version;
  ImageAsset original;
};

// A page version with every prepared image; it is not yet in the collection.
inline TestPage add_test_page(StoreConnection& connection, const std::string& notebook_id,
                              const std::string& name = "Page 1") {
  TestPage page;
  page.page_id = new_uuid_text();
  must(store_execute(connection, "INSERT INTO source_pages VALUES(?1,?2,'2024-05-01T10:00:00.000Z')",
                     {page.page_id, notebook_id})
           .has_value());
  page.original = add_test_image(connection, notebook_id, 16);
  page.version = PageVersion{.id = new_uuid_text(),
                             .page_id = page.page_id,
                             .notebook_id = notebook_id,
                             .parent_version_id = std::nullopt,
                             .original_asset_id = page.original.id,
                             .name = name,
                             .origin = "camera",
                             .created_at = "2024-05-01T10:00:00.000Z"};
  must(store_execute(connection, "INSERT INTO page_versions VALUES(?1,?2,?3,?4,1)",
                     {page.version.id, notebook_id, page.page_id, core::write_json_text(page.version).value()})
           .has_value());
  for (std::uint8_t turns = 0; turns < 4; ++turns) {
    for (std::string_view purpose : {"preview", "thumbnail"}) {
      const auto image = add_test_image(connection, notebook_id, 4);
      must(store_execute(connection, "INSERT INTO page_derivatives VALUES(?1,?2,?3,'page-image-v1',?4)",
                         {page.version.id, turns, purpose, image.id})
               .has_value());
    }
  }
  return page;
}

// An extraction job holding one attempt of a page version in `status`;
// answers the attempt id.
inline std::string add_test_extraction_attempt(StoreConnection& connection, const std::string& notebook_id,
                                               const std::string& page_version_id, std::string_view status,
                                               std::string_view prepared_hash = "",
                                               std::int64_t ordinal = 1) {
  const std::string job_id = new_uuid_text();
  const std::string attempt_id = new_uuid_text();
  must(store_execute(connection, "INSERT INTO page_extraction_jobs VALUES(?1,?2,'complete','{}',?3)",
                     {job_id, notebook_id, ordinal})
           .has_value());
  const std::string data = std::string(R"({"adapterProfile":"mathpix-page-v1","id":")") + attempt_id +
                           R"(","preparedHash":")" + std::string(prepared_hash) + R"(","status":")" +
                           std::string(status) + R"("})";
  must(store_execute(connection, "INSERT INTO page_extraction_attempts VALUES(?1,?2,?3,?4,?5,?6,?7)",
                     {attempt_id, notebook_id, job_id, page_version_id, status, data, ordinal})
           .has_value());
  return attempt_id;
}

}  // namespace kelvra::app::testing
