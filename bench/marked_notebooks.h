#pragma once

// A store of many notebooks, each holding a page written on the screen and
// marked once, as the corrector's students keep them: filled in one
// transaction through the store layer, so that ten thousand notebooks take
// seconds rather than the minutes ten thousand commands would.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/page_marking_json.h"
#include "app/store/notebook_creation.h"
#include "app/store/page_markings.h"
#include "app/store/sql.h"

namespace kelvra::app::bench {

// Three written lines judged as the marker judges a written page: the second
// one wrong, with its slip, and a practice equation pointed to.
inline PageMarking written_page_marking(int seed) {
  PageMarking marking;
  marking.rules = 6;
  marking.marker = 22;
  MarkedExercise exercise;
  exercise.label = "a)";
  std::vector<core::JsonBox> rows;
  for (int l = 0; l < 3; ++l) {
    MarkedLine line;
    line.text = std::to_string(seed % 9 + 2) + "x + " + std::to_string(l) + " = " + std::to_string(5 + l);
    line.kind = "typed";
    line.source = "keyboard";
    line.row = static_cast<std::uint64_t>(l);
    line.mark.verdict = l == 1 ? "wrong" : "ok";
    if (l == 1) line.mark.slip = {{"kind", "moved-keeps-sign"}};
    rows.push_back({{"text", line.text}});
    exercise.lines.push_back(std::move(line));
  }
  exercise.verdict.code = "fault";
  exercise.verdict.line = 1;
  marking.exercises.push_back(std::move(exercise));
  marking.rows = std::move(rows);
  marking.verdict.code = "fault";
  marking.verdict.line = 1;
  marking.practice = {{"equation", "2x + 1 = 5"}, {"slip", "moved-keeps-sign"}};
  return marking;
}

// The store time of the n-th notebook: one second apart, the last the newest.
inline std::string fill_time(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-01-%02dT%02d:%02d:%02d.000Z", 1 + n / 86400, n / 3600 % 24, n / 60 % 60,
                n % 60);
  return text;
}

// `count` notebooks, oldest first; each with its written page marked, a
// review batch of its math document and the receipt of the command that
// marked it. Answers the notebook ids, or none when a write failed.
inline std::vector<std::string> fill_marked_notebooks(StoreConnection& connection, int count) {
  std::vector<std::string> ids;
  auto transaction = store_begin(connection);
  if (!transaction) return {};
  for (int n = 0; n < count; ++n) {
    auto id = store_insert_new_notebook(connection, std::string("Page ").append(std::to_string(n)), "en");
    if (!id) return {};
    if (!store_insert_page_marking(connection, *id, "en", fill_time(n),
                                   wire_write_page_marking_value(written_page_marking(n)))) {
      return {};
    }
    const std::string batch_id = std::string("batch-").append(std::to_string(n));
    const std::string batch = nlohmann::json{{"id", batch_id}, {"items", nlohmann::json::array()}}.dump();
    if (!store_execute(connection, "INSERT INTO math_review_batches VALUES(?1,?2,?3)", {batch_id, *id, batch}) ||
        !store_execute(connection, "INSERT INTO commands VALUES(?1,?2,'hash','{}')",
                       {std::string("mark-").append(*id), *id}) ||
        !store_execute(connection, "UPDATE notebooks SET revision=2,updated_at=?1 WHERE id=?2", {fill_time(n), *id})) {
      return {};
    }
    ids.push_back(std::move(*id));
  }
  if (!store_commit(std::move(*transaction))) return {};
  return ids;
}

}  // namespace kelvra::app::bench
