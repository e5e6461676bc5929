#pragma once

// Put-in and stated values. A line the working's document refuted against the
// line before may still be sound: the student may have put known values
// into the earlier line (2x + 1, then 2·3 + 1) or stated the value of a
// letter or of sen, cos or tg of a letter (sen x, then 1/2). This stage
// recognises both kinds of line, looks the values up among the run's
// premises and tells the step judge how to go on. A stated value becomes a
// premise that later lines may put in.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/marking/marker_records.h"
#include "app/marking/statements.h"
#include "app/run_time/run_time.h"
#include "core/put_in/put_in_values.h"

namespace kelvra::app {

// The premises that line `index` may use, by their letter side; a later
// premise for the same letter replaces an earlier one.
using UsablePremises = std::map<core::PutInKey, MarkerPremise>;
UsablePremises collect_lines_up_to(const std::vector<MarkerPremise>& premises, std::uint64_t index);

// The step is judged as it was asked.
struct PutInNothing {
  friend bool operator==(const PutInNothing&, const PutInNothing&) = default;
};

// The step is judged again from the item with the premises' values put in:
// the outcome ("established" or "refuted"), the put-in item and the record
// of that check.
struct PutInNewCheck {
  std::string outcome;
  ItemRef item;
  std::shared_ptr<const OperationRecord> record;
  std::vector<PutInEntry> entries;
};

// The line states a value ("value_stated") or puts one in ("value_put_in");
// it restarts the thread.
struct PutInValue {
  std::string code;
  std::vector<PutInEntry> entries;
};

using PutInStepAnswer = std::variant<PutInNothing, PutInNewCheck, PutInValue>;

// The put-in stage for line `index`, refuted against the line `against`
// whose item is `item`; `expression` is the current line's expression text.
// Appends a stated value to the context's premises, usable from the next
// line on. Fails only when the notebook cannot take the put-in item.
Task<Result<PutInStepAnswer>> judge_put_in_step(const std::vector<WrittenLine>& lines, std::uint64_t against,
                                                std::uint64_t index, std::string expression,
                                                const ItemRef& item, MarkerContext& context);

}  // namespace kelvra::app
