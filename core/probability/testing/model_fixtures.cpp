/*
 * Builds probability specifications as nested JSON objects and turns them into the engine's type.
 * The small builders nest: atoms, rows, pools and draws are made first, a counting wrapper puts
 * pools and a root choice into a space, and the envelope adds the remaining top-level keys. Pieces
 * refer to one another by fixed ids, so a pool and the draw from it must keep the same spelling.
 * Nothing is checked while the JSON is built; a malformed fixture shows up when
 * probability_model_fixture_spec reads it.
 */
#include "core/probability/testing/model_fixtures.h"

#include <nlohmann/json.hpp>

namespace kelvra::test_support {

core::ProbabilitySpecification probability_model_fixture_spec(const nlohmann::json& value) {
  auto read = core::wire_read_probability_specification_value(value);
  // A value that does not read is handed to broken_invariant with the reader's message; the
  // dereference below needs a value, so it relies on that call not returning.
  if (!read) core::broken_invariant("probability_model_fixture_spec", read.error().message);
  return std::move(*read);
}

nlohmann::json probability_model_fixture_exact(const std::string& value) {
  return {{"status", "exact"}, {"value", value}};
}

nlohmann::json probability_model_fixture_atom(const std::string& id) { return {{"id", id}, {"kind", "atom"}}; }

nlohmann::json probability_model_fixture_member(int index) {
  return {{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}};
}

nlohmann::json probability_model_fixture_envelope(nlohmann::json space, nlohmann::json law) {
  return {{"kind", "probabilityInvestigation"},
          {"name", "Test model"},
          {"experiment", ""},
          {"parameters", {{{"id", "k"}, {"name", "k"}}}},
          {"space", std::move(space)},
          {"law", std::move(law)},
          {"events", nlohmann::json::array()},
          {"variables", nlohmann::json::array()}};
}

nlohmann::json probability_model_fixture_atoms(const std::string& law_kind, const nlohmann::json& rows) {
  nlohmann::json law = {{"kind", law_kind}};
  // A uniform law is written without "entries", so rows passed with it are dropped and the law
  // stays {"kind": "uniform"}.
  if (law_kind != "uniform") law["entries"] = rows;
  return probability_model_fixture_envelope(
      {{"kind", "atoms"},
       {"outcomes", {{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}, {{"id", "c"}, {"label", "C"}}}}},
      std::move(law));
}

nlohmann::json probability_model_fixture_rows(const std::vector<std::string>& inputs) {
  nlohmann::json rows = nlohmann::json::array();
  // Row i takes ids[i], so `inputs` may hold at most four entries. Inputs {"x", "y"} pair "a" with
  // "x" and "b" with "y". A fourth row names "d", which probability_model_fixture_atoms does not
  // declare as an outcome.
  const char* ids[] = {"a", "b", "c", "d"};
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    rows.push_back({{"outcome", probability_model_fixture_atom(ids[index])}, {"inputId", inputs[index]}});
  }
  return rows;
}

nlohmann::json probability_model_fixture_counting(nlohmann::json pools, nlohmann::json root) {
  return probability_model_fixture_envelope({{"kind", "counting"},
                                             {"specification",
                                              {{"kind", "countingInvestigation"},
                                               {"name", "Construction"},
                                               {"parameters", nlohmann::json::array()},
                                               {"pools", std::move(pools)},
                                               {"root", std::move(root)}}}},
                                            {{"kind", "uniform"}});
}

nlohmann::json probability_model_fixture_pool(int members) {
  // Starting from an array rather than a null value keeps "members" a list, [] when `members` is
  // 0.
  nlohmann::json list = nlohmann::json::array();
  for (int index = 0; index < members; ++index) {
    list.push_back({{"id", "m" + std::to_string(index)}, {"label", "M" + std::to_string(index)}});
  }
  return {{"kind", "named"}, {"id", "p"}, {"name", "Pool"}, {"members", list}};
}

nlohmann::json probability_model_fixture_draw(const std::string& id, int length, const std::string& repetition) {
  // The pool id must match the one in probability_model_fixture_pool. The length goes in as a
  // decimal string: 2 becomes {"kind": "literal", "value": "2"}.
  return {{"kind", "draw"},     {"id", id},
          {"poolId", "p"},      {"length", {{"kind", "literal"}, {"value", std::to_string(length)}}},
          {"order", "ordered"}, {"repetition", repetition}};
}

nlohmann::json probability_model_fixture_draws(int members, int length, const std::string& repetition) {
  return probability_model_fixture_counting({probability_model_fixture_pool(members)},
                                            probability_model_fixture_draw("d", length, repetition));
}

nlohmann::json probability_model_fixture_tickets(int size) {
  // The size is one literal however large the pool, since an indexed pool lists no members here;
  // the draw's "poolId" has to repeat "ix".
  return probability_model_fixture_counting({{{"kind", "indexed"},
                                              {"id", "ix"},
                                              {"name", "Tickets"},
                                              {"size", {{"kind", "literal"}, {"value", std::to_string(size)}}}}},
                                            {{"kind", "draw"},
                                             {"id", "d"},
                                             {"poolId", "ix"},
                                             {"length", {{"kind", "literal"}, {"value", "1"}}},
                                             {"order", "ordered"},
                                             {"repetition", "forbidden"}});
}

std::string probability_model_fixture_error_text(const core::MathError& error) {
  return error.code + ": " + error.message;
}

}  // namespace kelvra::test_support
