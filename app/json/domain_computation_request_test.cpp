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
       {"system", {{"id", "s"}}}, {"item", {{"itemId", "i"}, {"versionId", "v"}}}},
      DomainRecords::item);
  EXPECT_EQ(full.notebook_id, "nb");
  EXPECT_EQ(full.request_id, "r");
  EXPECT_EQ(full.naming.profile, "p");
  EXPECT_TRUE(full.naming.construction_ref.has_value());
  EXPECT_FALSE(full.naming.proof_ref.has_value());
  EXPECT_FALSE(core::json_given_not_null(full.naming.scope));
  EXPECT_TRUE(core::json_given_not_null(full.naming.system));
  EXPECT_EQ(full.item.item, (ItemRef{"i", "v"}));

  const json odd = {{"notebookId", 1}, {"requestId", nullptr}, {"profile", {{"id", "p"}}}};
  const DomainComputationRequest other = read_domain_computation_request(odd, DomainRecords::item);
  EXPECT_FALSE(other.notebook_id || other.request_id || other.naming.profile);
  EXPECT_EQ(other.item.as_received(), odd);

  const DomainComputationRequest array = read_domain_computation_request(json::array({"nb", "r"}), DomainRecords::item);
  EXPECT_FALSE(array.notebook_id || array.request_id || array.naming.construction_ref);
}

// Only the records of the domain that runs the request are read: another
// domain's record names nothing, though the arguments name what it reads,
// and the ids and the naming alone read no record at all.
TEST(DomainComputationRequest, ReadsOnlyTheRecordsOfItsDomain) {
  const json args = {{"notebookId", "nb"},
                     {"requestId", "r"},
                     {"item", {{"itemId", "i"}, {"versionId", "v"}}},
                     {"versionId", "v"},
                     {"operation", "op"},
                     {"columnId", "c"},
                     {"scope", {{"id", "g"}}},
                     {"proofRef", {{"id", "p"}}}};
  struct Case {
    DomainRecords records;
    bool item;
    bool data;
    bool load;
    bool algebra;
    bool geometry;
    bool logic;
  };
  for (const Case& c : {Case{DomainRecords::ids, false, false, false, false, false, false},
                        Case{DomainRecords::item, true, false, true, false, false, false},
                        Case{DomainRecords::item_with_data, true, true, true, false, false, false},
                        Case{DomainRecords::algebra, false, false, true, true, false, false},
                        Case{DomainRecords::geometry, false, false, true, false, true, false},
                        Case{DomainRecords::logic, false, false, true, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.records));
    DomainComputationRequest request = read_domain_computation_request(args);
    EXPECT_EQ(request.notebook_id, "nb");
    EXPECT_TRUE(core::json_given_not_null(request.naming.scope));
    EXPECT_EQ(request.as_received(), args);
    read_domain_records(request, c.records);
    EXPECT_EQ(request.item.item.has_value(), c.item);
    EXPECT_EQ(request.item.as_received() == args, c.item);
    EXPECT_EQ(request.item.data != nullptr, c.data);
    EXPECT_EQ(request.load.ids.version_id.has_value(), c.load);
    EXPECT_EQ(request.algebra().operation.has_value(), c.algebra);
    EXPECT_EQ(request.geometry().as_received() == args, c.geometry);
    EXPECT_EQ(request.logic().as_received() == args, c.logic);
  }
}

TEST(ItemReadRequest, ReadsTheVersionOnlyAsText) {
  EXPECT_EQ(read_item_read_request({{"versionId", "v"}}).version_id, "v");
  EXPECT_FALSE(read_item_read_request({{"versionId", 3}}).version_id);
  EXPECT_FALSE(read_item_read_request(json::array({"v"})).version_id);
}

}  // namespace
}  // namespace kelvra::app::domain_computation_request_test
