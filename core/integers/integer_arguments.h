#pragma once

// The members an integer operation reads of its request, read once where the
// request arrives. Reading never fails: each member keeps what it held, so
// each operation refuses it at its own step, in its fixed order, in its own
// words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::core {

struct IntegerOperationArguments {
  // "a" given at all, with its text when it is text: given alone, even as
  // null, it selects the common divisors of a and b.
  std::optional<JsonGiven<std::string>> a;
  // "b", "m" and "n" (inputs an operation reads), "start" (the first
  // multiple's index) and "mode" (a modular operation's) when text.
  std::optional<std::string> b;
  std::optional<std::string> m;
  std::optional<std::string> n;
  std::optional<std::string> start;
  std::optional<std::string> mode;
  // "exponent" as given (null when left out): a power reads it as text, and
  // every modular certificate records it as given.
  JsonBox exponent;
  // A window's "offset" given at all, with its text when it is text, and
  // its "count" as given when given at all.
  std::optional<JsonGiven<std::string>> offset;
  std::optional<JsonBox> count;
  // "claim" as given (null when left out), which the claim's kind reads.
  JsonBox claim;
};

const JsonRecord<IntegerOperationArguments>& json_record(JsonType<IntegerOperationArguments>);

// The members of `request`; a request that is no object gives none.
IntegerOperationArguments read_integer_operation_arguments(const nlohmann::json& request);
// The same, of the request's reading tree.
IntegerOperationArguments read_integer_operation_arguments(const JsonNode& request);

}  // namespace kelvra::core
