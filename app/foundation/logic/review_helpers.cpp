/*
 * Reads proposed formulas and citations into typed values and filters lists of references. The two
 * public citation readers share one loop and differ in the function they pass to it. A formula
 * that cannot be read becomes a diagnostic inside its row, whereas a bad citation or premise ends
 * the whole call with an error.
 */
#include "app/foundation/logic/review_helpers.h"

#include <algorithm>
#include <string_view>

#include "app/foundation/logic/logic_items.h"
#include "app/json/command_arguments.h"
#include "core/json/member.h"
#include "core/logic/formula_display.h"
#include "core/logic/formula_reader.h"
#include "core/value_json/math_error_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

namespace {

// The id a line citation carries, read as the citation's required text.
Result<core::logic::Citation> read_one_line_citation(const nlohmann::json& citation) {
  // A missing kind gives a null pointer, fails the three tests and ends in the unknown kind error.
  // For example, kind "premise" with an itemRef whose versionId is "v7" becomes Premise{"v7"}.
  const std::string* kind = core::json_text_member(citation, "kind");
  if (kind != nullptr && *kind == "premise") {
    auto version_id = require_text_field(core::json_member_or_null(citation, "itemRef"), "versionId");
    if (!version_id) return std::unexpected(std::move(version_id.error()));
    return core::logic::citation::Premise{std::move(*version_id)};
  }
  if (kind != nullptr && *kind == "assumption") {
    auto block_id = require_text_field(citation, "blockId");
    if (!block_id) return std::unexpected(std::move(block_id.error()));
    return core::logic::citation::Assumption{std::move(*block_id)};
  }
  if (kind != nullptr && *kind == "step") {
    auto step_id = require_text_field(citation, "stepId");
    if (!step_id) return std::unexpected(std::move(step_id.error()));
    return core::logic::citation::Step{std::move(*step_id)};
  }
  return std::unexpected(invalid_request_error("Unknown citation kind."));
}

// A guide case's citation: a premise by its exact version, any other kind
// as the stored record.
Result<core::logic::Citation> read_one_guide_citation(const nlohmann::json& citation) {
  // Premises are handled apart so that a missing version gets the guide's own message.
  const std::string* kind = core::json_text_member(citation, "kind");
  if (kind != nullptr && *kind == "premise") {
    const std::string* version_id = core::json_text_member(core::json_member_or_null(citation, "itemRef"), "versionId");
    if (version_id == nullptr) {
      return std::unexpected(new_app_error("invalid_guide_format", "Cite an exact premise version."));
    }
    return core::logic::citation::Premise{*version_id};
  }
  auto stored = core::wire_read_citation_value(citation);
  // The wire reader's error is dropped for the general invalid data error.
  if (!stored) return std::unexpected(invalid_data_error());
  return std::move(*stored);
}

// Each citation read by `read_one`, in order; the first failure is answered.
template <typename ReadOne>
Result<std::vector<core::logic::Citation>> read_each_citation(std::span<const nlohmann::json> citations,
                                                              ReadOne read_one) {
  // All or nothing: on a failure the citations read so far are discarded. An empty input gives an
  // empty vector.
  std::vector<core::logic::Citation> read;
  read.reserve(citations.size());
  for (const nlohmann::json& citation : citations) {
    auto one = read_one(citation);
    if (!one) return std::unexpected(std::move(one.error()));
    read.push_back(std::move(*one));
  }
  return read;
}

}  // namespace

// Takes the line by value because its sources and text are moved into the row. The sources are
// dereferenced untested, so they must be present.
nlohmann::json review_proposed_logic_item(std::size_t position, ProposedLogicLine line, const LogicContext& context) {
  nlohmann::json row = nlohmann::json::object();
  row["index"] = position;
  row["context"] = wire_write_logic_context_value(context);
  row["sources"] = std::move(*line.sources);
  // Must come before the text is moved into the row below, since it reads line.text.
  auto formula = core::logic::logic_read_formula(line.text, context.signature, {}, line.scope_id);
  if (formula) {
    row["meaning"] = logic_formula_meaning(*formula);
    row["notation"] = core::logic::logic_formula_to_latex(*formula, context.signature, {});
    row["diagnostic"] = nullptr;
  } else {
    // A failed row has a null meaning and no "notation" key at all, so a reader should look at the
    // diagnostic before asking for the notation.
    row["meaning"] = nullptr;
    row["diagnostic"] = core::wire_write_math_error_value(formula.error());
  }
  row["text"] = std::move(line.text);
  return row;
}

std::vector<std::pair<nlohmann::json, std::string>> logic_pair_proposals_with_choices(
    std::span<const nlohmann::json> proposals, std::span<const LogicRowChoice> choices) {
  // Pairs by position up to the shorter list: three proposals with two choices give two pairs, and
  // the third proposal is dropped.
  const std::size_t count = std::min(proposals.size(), choices.size());
  std::vector<std::pair<nlohmann::json, std::string>> pairs;
  pairs.reserve(count);
  for (std::size_t at = 0; at < count; ++at) {
    // A copy, so that replacing the text leaves the caller's proposal unchanged.
    nlohmann::json proposal = proposals[at];
    if (choices[at].text) proposal["text"] = **choices[at].text;
    pairs.emplace_back(std::move(proposal), choices[at].mode);
  }
  return pairs;
}

Result<std::vector<core::logic::Citation>> read_line_citations(std::span<const nlohmann::json> citations) {
  return read_each_citation(citations, read_one_line_citation);
}

Result<std::vector<core::logic::Citation>> logic_guide_read_citations(std::span<const nlohmann::json> citations) {
  return read_each_citation(citations, read_one_guide_citation);
}

// Each formula is paired with its premise's version id, in the order of the premises. A premise
// listed twice is read and returned twice, and the first that cannot be read ends the call.
Result<std::vector<std::pair<std::string, core::logic::Formula>>> logic_premise_formulas(
    const std::vector<ItemRef>& premises, const MathDocumentState& state) {
  std::vector<std::pair<std::string, core::logic::Formula>> formulas;
  formulas.reserve(premises.size());
  for (const ItemRef& premise : premises) {
    auto formula = read_referenced_logic_formula(state, premise);
    if (!formula) return std::unexpected(std::move(formula.error()));
    formulas.emplace_back(premise.version_id, std::move(*formula));
  }
  return formulas;
}

// Keeps the order and the duplicates of the candidates: [a, b, a, c] against [b] gives [a, a, c].
// Each candidate scans the whole present list, so the cost grows with the product of the two
// lengths.
std::vector<ItemRef> item_refs_not_in(const std::vector<ItemRef>& candidates, const std::vector<ItemRef>& present) {
  std::vector<ItemRef> kept;
  for (const ItemRef& candidate : candidates) {
    if (std::ranges::find(present, candidate) == present.end()) kept.push_back(candidate);
  }
  return kept;
}

// Works on its own copy of the list, so the caller must use the returned one. Every entry equal to
// the reference goes, not just the first, and the rest keep their order.
std::vector<core::JsonBox> remove_equal_model_refs(std::vector<core::JsonBox> models,
                                                   const nlohmann::json& model_ref) {
  std::erase(models, model_ref);
  return models;
}

}  // namespace kelvra::app
