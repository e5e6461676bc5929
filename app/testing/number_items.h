#pragma once

// Test support: integer and sequence items in an in-memory notebook beside
// one algebra group "S" of sixteen members, the letters a to p: a := -7,
// b := 5/2 and c := 1 … p := 14, with the letter q given a measured value.
// An item "n" has the version "n@1" and the context "n-context"; its input
// x has the id "n:x", and a sequence parameter k is the definition's "k". A
// function item "f" of the group has the version "f@1", its argument x the
// id "f:argument:x". Tests change `workspace()` directly for whatever the
// builder does not say.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/sequences_json.h"
#include "app/testing/connected_groups.h"
#include "app/testing/geometry_documents.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/read_values.h"
#include "core/rational.h"

namespace kelvra::app::testing {

// a_n = k·n from n = `first` without end, as a sequence item stores it.
nlohmann::json multiple_of_index_specification(std::int64_t first = 0);

class NumberItemsBuilder {
 public:
  NumberItemsBuilder();

  // An integer item whose inputs are bound as listed: {name, "12"} a typed
  // value, {name, ""} a typed input without value, {name, "@a"} the group's
  // letter a. Linked to the group unless `linked` is false.
  NumberItemsBuilder& integer(const std::string& item_id,
                              const std::vector<std::pair<std::string, std::string>>& inputs, bool linked = true);

  // A sequence item with the specification given in its wire form and the
  // parameters named: {name, "3/2"} a local value, {name, ""} no binding,
  // {name, "@a"} the group's letter a.
  NumberItemsBuilder& sequence(const std::string& item_id, nlohmann::json specification,
                               const std::vector<std::pair<std::string, std::string>>& parameters, bool linked = true);

  // A function item of the group, f(x) = body on `domain`, stored as the
  // functions workspace stores it: x is "<item_id>:argument:x" and every
  // other letter of the body the group's symbol.
  NumberItemsBuilder& function(const std::string& item_id, std::string_view body, std::string_view domain);

  Item& item(const std::string& item_id);
  IntegerContext& integer_context(const std::string& item_id);
  SequenceContext& sequence_context(const std::string& item_id);

  // The operation request on an item's version.
  static nlohmann::json request(const std::string& item_id, std::string operation);

  MathDocumentState& workspace();

  ConnectedGroupBuilder group;

 private:
  template <typename Context>
  Context context_of(const std::string& item_id, std::string profile, bool linked) const {
    Context context;
    context.id = item_id + "-context";
    context.notebook_id = "nb";
    context.scope_id = "N";
    context.profile = {{"id", std::move(profile)}, {"version", 1}};
    if (linked) context.scalar_scope = ScopeRef{"S", "S@1"};
    return context;
  }

  NumberItemsBuilder& add(const std::string& item_id, std::string family, nlohmann::json payload);
};

// Pads the request (echoed once as the answer's `arguments`, so each byte of
// padding is one byte of the answer) until the answer's compact text is
// exactly 262,144 bytes, which passes, then by one byte more, which `run`
// must refuse with result_limit and `message`.
void expect_answer_fills_the_limit(const std::function<Result<nlohmann::json>(const nlohmann::json&)>& run,
                                   nlohmann::json request, const std::string& message);

}  // namespace kelvra::app::testing
