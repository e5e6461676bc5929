#pragma once

// The answer of one operation on an item of an investigation family
// (integers, sequences, counting, probability, data): the request it was
// asked with, what its result depends on (the item's captured inputs), the
// operation, the family's profile and the engine's result. The operations
// answer it as this record; it is written as JSON once, where the reply is
// sent or kept (the tracked computation, a guide's card, a working step's
// evidence, a family route another family copies a value through).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/json/data_request.h"
#include "app/json/item_request.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A request's captured inputs (what a family's context step answers for
// it) with their text as dump() writes it, which a fingerprint takes and a
// reply copies as it is. The text is empty where the inputs were not
// written (an operation that made them itself) or were changed after they
// were (a data comparison adds its model's).
struct InvestigationInputs {
  core::JsonBox value;
  std::string text;
};

// The version every investigation family's profile is written with.
inline constexpr int kItemOperationProfileVersion = 1;

struct ItemOperationAnswer {
  // "arguments": an item's request echoes its arguments as received; a data
  // analysis echoes its operation's JSON as run (a listing of a result's
  // members runs on their recipe in place of its own).
  std::variant<ItemRequest, DataRequest> request;
  // "inputs": the captured inputs.
  InvestigationInputs inputs;
  // "operation": the operation's id; none for the evidence of a kept trial
  // run, which names no operation (the key is then left out).
  std::optional<std::string> operation;
  // "profile" {id, version}: one of the families' profile ids, constants
  // of the identity headers that live for the whole run.
  std::string_view profile_id;
  // "result": the engine's result as core's codec writes it (possibly
  // holding prepared texts, which the reply writer copies as they are).
  core::JsonBox result;
};

// The arguments the answer echoes.
const nlohmann::json& item_operation_arguments(const ItemOperationAnswer& answer);

// The profile as an answer writes it: {id, version 1}.
nlohmann::json item_operation_profile_value(std::string_view profile_id);

// The answer as the generic (sorted-key) object {arguments, inputs,
// operation (when it has one), profile, result}; its boxes are moved out.
nlohmann::json write_item_operation_answer(ItemOperationAnswer answer);

// The length of that object's compact text, found without writing it, when
// its containers nest at most `max_depth` levels (the answer itself being
// the first); nullopt when one lies deeper.
std::optional<std::size_t> item_operation_answer_text_size(const ItemOperationAnswer& answer,
                                                           std::size_t max_depth);
// The same length when it is at most `cap`, else more than `cap`, with no
// bound on the nesting: each member's walk stops once it passes `cap`.
std::size_t item_operation_answer_text_size_up_to(const ItemOperationAnswer& answer, std::size_t cap);

}  // namespace kelvra::app
