#pragma once

// Test support: a notebook of a test service holding one probability item,
// a fair die (faces "d1" to "d6"; events "odd", "high" and "never"; the
// variable "face" from the typed inputs "v1" to "v6" = 1 to 6), and runs of
// its simulated trials started through the service. The item
// "die-<notebook id>" has the version "die-v-<notebook id>" and the context
// "die-ctx-<notebook id>"; the notebook's document lists it. finished_die_run answers a run as the store keeps it once its trials
// have ended, for every test that starts from a saved run.

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/identity/probability.h"
#include "app/json/math_document_json.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/probability.h"
#include "app/store/item_review_store.h"
#include "app/testing/service_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/format.h"
#include "core/json/member_lookups.h"
#include "core/probability/specification_json.h"
#include "core/probability/testing/probability_builders.h"

namespace kelvra::app::testing {

inline constexpr std::string_view kTrialDieSeed = "000102030405060708090a0b0c0d0e0f";

struct TrialDieNotebook {
  std::string notebook_id;
  ItemRef item;
  std::string context_id;
};

// The die's specification; with `unset_face`, its law weighs the faces by
// the inputs "w1" to "w6", and "w6" has no value, so the law is not exact.
inline core::ProbabilitySpecification trial_die_specification(bool unset_face = false) {
  core::ProbabilitySpecification specification = test_support::probability_die_specification();
  if (unset_face) {
    core::law::RelativeWeights law;
    for (int face = 1; face <= 6; ++face) {
      law.entries.push_back(core::LawEntry{test_support::probability_model_fixture_atom("d" + std::to_string(face)),
                                           "w" + std::to_string(face)});
    }
    specification.law = std::move(law);
  }
  return specification;
}

// A new notebook of the service with the die in its current document.
inline TrialDieNotebook add_trial_die_notebook(TestService& service, bool unset_face = false) {
  TrialDieNotebook book;
  book.notebook_id = service.create_notebook("Trials");
  // Record ids are unique across notebooks.
  book.item = ItemRef{"die-" + book.notebook_id, "die-v-" + book.notebook_id};
  book.context_id = "die-ctx-" + book.notebook_id;
  auto guard = lock_notebook_store(*service.service);
  if (!guard) std::abort();
  StoreConnection& connection = guard->connection();

  Item item;
  item.id = book.item.version_id;
  item.notebook_id = book.notebook_id;
  item.item_id = book.item.item_id;
  item.authored_text = "A fair die";
  item.scope_id = "die-scope";
  item.meaning = nlohmann::json{{"family", {{"id", kProbabilityFamilyId}, {"version", 1}}},
                                {"payload", core::wire_write_probability_specification_value(
                                                trial_die_specification(unset_face))}};
  item.context_version_id = book.context_id;
  item.created_at = "2024-01-01T00:00:00.000Z";
  insert_test_row(connection, "math_items", item.id, book.notebook_id, written_or_abort(wire_write_item_json(item)));

  nlohmann::json bindings = nlohmann::json::array();
  const auto bind = [&bindings](const std::string& input, nlohmann::json value) {
    bindings.push_back({{"binding", {{"kind", "local"}, {"value", std::move(value)}}},
                        {"inputId", input},
                        {"sources", nlohmann::json::array()}});
  };
  for (int face = 1; face <= 6; ++face) bind("v" + std::to_string(face), std::to_string(face));
  if (unset_face) {
    for (int face = 1; face <= 6; ++face) bind("w" + std::to_string(face), face < 6 ? nlohmann::json("1") : nullptr);
  }
  const nlohmann::json context{{"bindings", std::move(bindings)},
                               {"id", book.context_id},
                               {"notebookId", book.notebook_id},
                               {"parentId", nullptr},
                               {"profile", {{"id", kFiniteProbabilityProfileId}, {"version", 1}}},
                               {"scalarScope", nullptr},
                               {"scopeId", item.scope_id}};
  insert_test_row(connection, "probability_contexts", book.context_id, book.notebook_id,
                  core::print_json_value(context));
  insert_current_document(connection, test_document(book.notebook_id, "die-doc-" + book.notebook_id, {book.item}));
  return book;
}

// `count` trials from `start` with the fixture's seed, counting "odd" and
// the face.
inline nlohmann::json die_trial_recipe(std::uint64_t count, std::uint64_t start = 0) {
  return {{"measurements", {{{"id", "odd"}, {"kind", "event"}}, {{"id", "face"}, {"kind", "variable"}}}},
          {"requestedCount", count},
          {"seed", kTrialDieSeed},
          {"startIndex", start}};
}

// The start command of the die's trials at the notebook's revision; with a
// `continues`, it carries on from that run.
inline nlohmann::json die_trial_start(TestService& service, const TrialDieNotebook& book, nlohmann::json recipe,
                                      std::optional<std::string> continues = std::nullopt) {
  nlohmann::json payload{{"contextId", book.context_id},
                         {"item", {{"itemId", book.item.item_id}, {"versionId", book.item.version_id}}},
                         {"recipe", std::move(recipe)}};
  if (continues) payload["continueRunId"] = *continues;
  return service.edit(book.notebook_id, std::move(payload));
}

// Starts the trials, waits for the run's one event and answers the run as
// stored (null, with a failure, when the start is refused or the run does
// not finish).
inline nlohmann::json finished_die_run(TestService& service, const TrialDieNotebook& book, nlohmann::json recipe,
                                       std::optional<std::string> continues = std::nullopt) {
  const nlohmann::json args = die_trial_start(service, book, std::move(recipe), std::move(continues));
  auto started = service.run("start_probability_trials", args);
  EXPECT_TRUE(started) << (started ? "" : started.error().message);
  if (!started) return nullptr;
  const std::string run_id = args["commandId"].get<std::string>();
  const nlohmann::json event =
      service.wait_for_event(run_id, "probabilityTrialsFinished", std::chrono::milliseconds(20'000));
  return core::json_member_or_null(event, "run");
}

// Five saved trials of the die, counting "odd" and the face, and the review
// input of a request naming the run.
struct SavedDieRun {
  SavedDieRun() {
    book = add_trial_die_notebook(service);
    run = finished_die_run(service, book, die_trial_recipe(5));
    run_id = run.value("id", "");
    auto guard = lock_notebook_store(*service.service);
    if (!guard) std::abort();
    auto loaded = ProbabilityStore::load_item_review(
        guard->connection(), read_review_load_request({{"notebookId", book.notebook_id}, {"runId", run_id}}));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
    if (loaded) input = std::move(*loaded);
  }
  nlohmann::json request(nlohmann::json extra = nlohmann::json::object()) const {
    extra["runId"] = run_id;
    return extra;
  }

  TestService service;
  TrialDieNotebook book;
  nlohmann::json run;
  std::string run_id;
  ItemReviewInput input;
};

}  // namespace kelvra::app::testing
