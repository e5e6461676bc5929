/*
 * Maps first-order terms to and from tagged JSON through one table of four variants, which
 * reading, writing and kind lookup share. An application's arguments are terms themselves, so
 * nested terms go through the same table.
 */
#include "core/logic/term_json.h"

#include "core/json/codec.h"
#include "core/json/name_match.h"

namespace kelvra::core {

using namespace logic;

const JsonTaggedFamily<Term>& json_tagged(JsonType<Term>) {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Order matters: a variant's place is the position that wire_read_term_kind reports, with
  // "apply" at 3.
  static const JsonTaggedFamily<Term> family(
      "Term", {json_variant("variable", "Variable", JsonUnknownKeys::Refuse, {json_field<&term::Variable::id>("id")}),
               json_variant("parameter", "Parameter", JsonUnknownKeys::Refuse,
                            {json_field<&term::Parameter::id>("id")}),
               json_variant("constant", "Constant", JsonUnknownKeys::Refuse,
                            {json_field<&term::Constant::symbol_id>("symbolId")}),
               json_variant("apply", "Apply", JsonUnknownKeys::Refuse,
                            {json_field<&term::Apply::symbol_id>("symbolId"),
                             json_field<&term::Apply::arguments>("arguments")})});
  return family;
}

JsonBox wire_write_logic_term_value(const Term& term) { return write_json_box(term); }

JsonResult<Term> wire_read_logic_term_value(const nlohmann::json& value) { return read_json_value<Term>(value); }
JsonResult<std::size_t> wire_read_term_kind(std::string_view name) { return match_json_variant<Term>(name); }

}  // namespace kelvra::core
