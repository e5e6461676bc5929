#include "app/json/account_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::account_json_test {
namespace {

TEST(AccountJson, DeviceProofSortsAndKnownAccountKeepsItsOrder) {
  const DeviceProof proof{"acc-1", "ed25519:AAAA", -1700000000, "sig"};
  EXPECT_EQ(core::print_json_value(core::write_json_value(proof)),
            R"({"account":"acc-1","at":-1700000000,"device_key":"ed25519:AAAA","proof":"sig"})");
  EXPECT_EQ(core::read_json_value<DeviceProof>(core::write_json_value(proof)).value(), proof);

  // Entries are appended to what the file's writer has so far.
  std::string out = R"({"current":"a","accounts":[)";
  wire_write_known_account_json(KnownAccount{"a", "Ana \"A\"", "d1"}, out);
  EXPECT_EQ(out, R"({"current":"a","accounts":[{"id":"a","shown":"Ana \"A\"","digest":"d1"})");
  EXPECT_EQ(core::read_json_text<KnownAccount>(R"({"digest":"d1","id":"a","shown":"Ana \"A\""})").value(),
            (KnownAccount{"a", "Ana \"A\"", "d1"}));
}

TEST(AccountJson, SweepOfTheDeclarations) {
  core::test_support::sweep_json_record<DeviceProof>(
      nlohmann::json{{"account", "a"}, {"device_key", "k"}, {"at", 5}, {"proof", "p"}});
  core::test_support::sweep_json_record<KnownAccount>(nlohmann::json{{"id", "i"}, {"shown", "s"}, {"digest", "d"}});
}

}  // namespace
}  // namespace kelvra::app::account_json_test
