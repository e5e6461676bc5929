/*
 * Checks the proposal and the typed rows against one saved die run of five trials, measured by the
 * event "odd" and the variable "face". Each test makes its own SavedDieRun, and variations are
 * applied to copies of its input or specification. The tests follow the data from saved run to
 * proposal to rows, and then cover what a changed specification may and may not alter. Refusals
 * are compared by code and exact message, so rewording a message in the code under test means
 * changing it here too.
 */
#include "app/foundation/data/trial_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"
#include "app/store/domains/probability.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "core/data/data_json.h"

namespace kelvra::app::trial_data_test {
namespace {

using core::data::ColumnKind;
using testing::add_trial_die_notebook;
using testing::die_trial_recipe;
using testing::finished_die_run;
using testing::TestService;
using testing::SavedDieRun;
using testing::TrialDieNotebook;

// `name` labels the failing case. Both checks are non-fatal, so a wrong code does not hide a wrong
// message.
void expect_refused(const AppError& error, std::string_view code, std::string_view message, const std::string& name) {
  EXPECT_EQ(error.code, code) << name;
  EXPECT_EQ(error.message, message) << name;
}

TEST(TrialData, ASavedRunIsProposedTrialByTrial) {
  SavedDieRun saved;
  auto proposal = build_trial_data_proposal(saved.input, read_data_request(saved.request()));
  ASSERT_TRUE(proposal) << proposal.error().message;

  const auto& columns = proposal->specification.columns;
  // Fatal, because the checks below index columns 0 to 2.
  ASSERT_EQ(columns.size(), 3u);
  // The recipe's event comes first and its variable second, so position 0 is the Boolean column
  // and position 1 the numeric one.
  const std::pair<std::string, ColumnKind> expected[] = {
      {"trial-index", ColumnKind::Text}, {"measurement-0", ColumnKind::Boolean}, {"measurement-1", ColumnKind::Numeric}};
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(columns[index].id, expected[index].first);
    EXPECT_EQ(columns[index].kind, expected[index].second) << columns[index].id;
  }
  // Names come from the measurements' ids, unlike the column ids, which come from positions.
  EXPECT_EQ(columns[1].name, "odd");
  EXPECT_EQ(columns[2].name, "face");
  EXPECT_EQ(proposal->specification.origin_kind, "simulated");
  EXPECT_EQ(proposal->specification.name, "Trials of " + testing::trial_die_specification().name);
  EXPECT_EQ(proposal->source_id, "trial:" + saved.run_id);
  EXPECT_EQ(proposal->trial_source,
            nlohmann::json({{"contextId", saved.book.context_id},
                            {"model", saved.run["itemRef"]},
                            {"recipe", saved.run["recipe"]},
                            {"runId", saved.run_id},
                            {"sampler", saved.run["result"]["sampler"]}}));

  // One record per trial: its index, whether it was odd, its face.
  ASSERT_EQ(proposal->origins->size(), 5u);
  ASSERT_EQ(proposal->records.size(), 5u);
  for (std::size_t index = 0; index < 5; ++index) {
    const nlohmann::json& trial = (*proposal->origins)[index];
    const auto& values = trial["values"];
    // The event's value is compared by its JSON text, while the face is held as text and must
    // appear in the record without quotes.
    EXPECT_EQ(proposal->records[index],
              (std::vector<std::string>{std::to_string(index), values["event:odd"].dump(),
                                        values["variable:face"].get<std::string>()}));
    // Indices count from 0 and agree with the trial's place in the list.
    EXPECT_EQ(trial["trialIndex"], index);
  }
  // A second proposal from the same input is written and compared with the parts of the first,
  // which also shows that replaying the run again gives the same trials.
  auto built = build_trial_data_proposal(saved.input, read_data_request(saved.request()));
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(write_trial_data_proposal(*built), nlohmann::json({{"origins", proposal->origins},
                                     {"records", proposal->records},
                                     {"sourceId", proposal->source_id},
                                     {"specification",
                                      core::wire_write_data_specification_value(proposal->specification)},
                                     {"trialSource", proposal->trial_source}}));
}

TEST(TrialData, OnlyAFinishedSavedRunIsProposed) {
  SavedDieRun saved;
  for (const std::string status : {"canceled", "workLimit"}) {
    // The status is changed on a copy of the input, with recipe and result left alone, so the
    // replay still agrees with the saved result.
    ItemReviewInput input = saved.input;
    (*input.state.probability_runs.front())["status"] = status;
    EXPECT_TRUE(build_trial_data_proposal(input, read_data_request(saved.request()))) << status;
  }
  ItemReviewInput pending = saved.input;
  (*pending.state.probability_runs.front())["status"] = "pending";
  expect_refused(build_trial_data_proposal(pending, read_data_request(saved.request())).error(), "invalid_request",
                 "Choose a saved completed trial prefix.", "pending");
  // The run itself is finished here; the unknown id is refused before any status is looked at.
  expect_refused(build_trial_data_proposal(saved.input, read_data_request({{"runId", "other"}})).error(),
                 "invalid_request",
                 "Choose a saved run in this notebook.", "unknown run");
}

TEST(TrialData, TrialRowsKeepTheirTrialAsOrigin) {
  SavedDieRun saved;
  auto rows = build_trial_data_rows(saved.input, read_data_request(saved.request()));
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->rows.size(), 5u);
  // A proposal built separately supplies the expected trial source and trials, since the rows
  // result does not hand back the list of trials.
  const auto proposal = build_trial_data_proposal(saved.input, read_data_request(saved.request())).value();
  for (std::size_t index = 0; index < 5; ++index) {
    const core::data::Row& row = rows->rows[index];
    EXPECT_EQ(row.origin, nlohmann::json({{"kind", "trial"},
                                          {"source", proposal.trial_source},
                                          {"trial", (*proposal.origins)[index]}}));
    // Every cell is checked, the one in the index column included, because a cell must lead back
    // to its trial by itself.
    for (const auto& [column_id, cell] : row.cells) {
      EXPECT_EQ(cell.origin.value()["trialSource"], proposal.trial_source) << column_id;
      EXPECT_EQ(cell.origin.value()["trialIndex"], index) << column_id;
    }
    // The records hold texts, so these two checks show that the fields were parsed by their
    // column's kind. A missing column would make `at` throw.
    EXPECT_TRUE(std::holds_alternative<core::data::cell_value::Boolean>(row.cells.at("measurement-0").value));
    EXPECT_TRUE(std::holds_alternative<core::data::cell_value::Numeric>(row.cells.at("measurement-1").value));
  }
}

TEST(TrialData, AReviewMayRenameButNotRetypeTheTrialColumns) {
  SavedDieRun saved;
  const core::data::DataSpecification proposed =
      build_trial_data_proposal(saved.input, read_data_request(saved.request())).value().specification;
  // Starts from a fresh copy of the proposed specification each time, so a case differs from an
  // accepted request by its one change.
  const auto reviewed = [&](auto&& change) {
    core::data::DataSpecification specification = proposed;
    change(specification);
    return saved.request({{"specification", core::wire_write_data_specification_value(specification)}});
  };

  auto renamed =
      build_trial_data_rows(saved.input, read_data_request(reviewed([](auto& s) { s.columns[0].name = "Trial"; })));
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->specification.columns[0].name, "Trial");

  struct Case {
    std::string name;
    nlohmann::json request;
    std::string code;
    std::string message;
  };
  const std::string kPreserve = "Preserve the reconstructed trial fields and types.";
  // The dropped column tests the length of the list, and the renumbered one keeps count and kinds
  // but puts "measurement-9" where "measurement-1" belongs. The number 7 is no specification at
  // all, so reading it fails with another code before origin or columns are compared.
  const Case cases[] = {
      {"retyped", reviewed([](auto& s) { s.columns[1].kind = ColumnKind::Categorical; }), "invalid_request",
       kPreserve},
      {"a column dropped", reviewed([](auto& s) { s.columns.pop_back(); }), "invalid_request", kPreserve},
      {"renumbered", reviewed([](auto& s) { s.columns[2].id = "measurement-9"; }), "invalid_request", kPreserve},
      {"observed", reviewed([](auto& s) { s.origin_kind = "observational"; }), "invalid_request",
       "Reconstructed trials have a simulated origin."},
      {"unreadable", saved.request({{"specification", 7}}), "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    auto rows = build_trial_data_rows(saved.input, read_data_request(c.request));
    // Fatal, because error() may be called only on a refused result.
    ASSERT_FALSE(rows) << c.name;
    expect_refused(rows.error(), c.code, c.message, c.name);
  }
}

}  // namespace
}  // namespace kelvra::app::trial_data_test
