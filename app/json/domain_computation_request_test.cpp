#include "app/json/domain_computation_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::domain_computation_request_test {
namespace {

using nlohmann::json;

// The ids count only as text, and a domain is named by a member given at
// all (a construction or a proof, null included) or given as more than null
// (a group or a system): the frame and the table refuse or pick by exactly
// these.
TEST(DomainComputationRequest, ReadsTheIdsAndWhatNamesADomain) {
  const DomainComputationRequest full = read_domain_computation_request(
      {{"notebookId", "nb"}, {"requestId", "r"}, {"profile", "p"}, {"constructionRef", nullptr}, {"scope", nullptr},
       {"system", {{"id", "s"}}}, {"item", {{"itemId", "i"}, {"versionId", "v"}}}});
  EXPECT_EQ(full.notebook_id, "nb");
  EXPECT_EQ(full.request_id, "r");
  EXPECT_EQ(full.naming.profile, "p");
  EXPECT_TRUE(full.naming.construction_ref.has_value());
  EXPECT_FALSE(full.naming.proof_ref.has_value());
  EXPECT_FALSE(core::json_given_not_null(full.naming.scope));
  EXPECT_TRUE(core::json_given_not_null(full.naming.system));
  EXPECT_EQ(full.item.item, (ItemRef{"i", "v"}));

  const json odd = {{"notebookId", 1}, {"requestId", nullptr}, {"profile", {{"id", "p"}}}};
  const DomainComputationRequest other = read_domain_computation_request(odd);
  EXPECT_FALSE(other.notebook_id || other.request_id || other.naming.profile);
  EXPECT_EQ(other.item.as_received(), odd);

  const DomainComputationRequest array = read_domain_computation_request(json::array({"nb", "r"}));
  EXPECT_FALSE(array.notebook_id || array.request_id || array.naming.construction_ref);
}

TEST(ItemReadRequest, ReadsTheVersionOnlyAsText) {
  EXPECT_EQ(read_item_read_request({{"versionId", "v"}}).version_id, "v");
  EXPECT_FALSE(read_item_read_request({{"versionId", 3}}).version_id);
  EXPECT_FALSE(read_item_read_request(json::array({"v"})).version_id);
}

}  // namespace
}  // namespace kelvra::app::domain_computation_request_test
