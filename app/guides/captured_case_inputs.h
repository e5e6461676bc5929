#pragma once

// The case field `inputs` of the guide families whose items bind their
// inputs in a context of their own (integers, counting, probability): new
// values for some local bindings of the captured context, applied to a new
// version of it inside the case. Only what differs between the families (the
// context's record, the binding's id member, how many values a case may
// give, how a value text is read and its refusals' words) is handed in.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/store/record_readers.h"
#include "core/errors.h"
#include "core/json/member.h"

namespace kelvra::app {

template <typename Context, typename Binding>
struct CapturedCaseInputs {
  // At most this many inputs change in one case, and the refusal's words
  // for more (or for `inputs` that is no object).
  std::size_t most;
  std::string_view too_many_message;
  // The member of a binding that holds the id a case names.
  std::string Binding::*identity;
  // The refusal of a value that is neither text nor null.
  std::string_view not_text_message;
  // A value text in its canonical form, or the engine's refusal.
  core::MathOutcome<std::string> (*canonical)(std::string_view text);
  nlohmann::json (*write)(const Context& context);
};

// The snapshot's `context` read as `Context`, each member of `inputs` (in
// byte-wise order of its ids) replacing the local value of the first binding
// with that id (null removes it), then made a new version of the captured
// context (`parentId` the old id, a fresh `id`) that the snapshot's `item`
// records as its `contextVersionId`, also when `inputs` is empty. Refusals,
// first met first: more than `most` members or no object, a context that
// does not read (invalid_data), an id no binding has, a shared link, a value
// of another type, the value's own reading, an `item` that is no object.
template <typename Context, typename Binding>
Result<void> apply_captured_case_inputs(nlohmann::json& snapshot, const nlohmann::json& inputs,
                                        const CapturedCaseInputs<Context, Binding>& road) {
  const auto refused = [](std::string_view message) {
    return std::unexpected(new_app_error("invalid_guide_format", message));
  };
  if (!inputs.is_object() || inputs.size() > road.most) return refused(road.too_many_message);
  auto context = parse_record_value<Context>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  for (const auto& [input_id, value] : inputs.items()) {
    const auto found = std::ranges::find(context->bindings, input_id, road.identity);
    if (found == context->bindings.end()) return refused("Choose a captured input.");
    if (std::holds_alternative<binding::Scalar>(found->binding)) {
      return refused("A guide case cannot replace a shared link.");
    }
    std::optional<std::string> local;
    if (value.is_string()) {
      auto canonical = road.canonical(value.template get_ref<const std::string&>());
      if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
      local = std::move(*canonical);
    } else if (!value.is_null()) {
      return refused(road.not_text_message);
    }
    found->binding = binding::Local{std::move(local)};
  }
  nlohmann::json& item = snapshot["item"];
  if (!item.is_object()) return std::unexpected(invalid_data_error());
  context->parent_id = std::move(context->id);
  context->id = new_uuid_text();
  item["contextVersionId"] = context->id;
  snapshot["context"] = road.write(*context);
  return {};
}

}  // namespace kelvra::app
