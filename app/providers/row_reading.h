#pragma once

// Reading one row written on the screen (`read_hand`): the strokes of the
// row go to a reader, and its LaTeX comes back as the text the marking
// reads, split into lines, with whether the row looks finished. Nothing is
// stored; the front end later hands the kept rows to the page marking.
//
// The reader is Mathpix's strokes interface with the keys of the provider
// settings; a device signed in to the product's service without those keys
// has the row read there (reading_route.h). Without either nothing is sent.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_marking_json.h"
#include "app/json/reading_json.h"
#include "app/providers/provider_settings.h"
#include "app/providers/reading_route.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The row above gives context only when it holds at most this many
// characters (Unicode scalar values) after trimming: a row of the key pad.
inline constexpr std::size_t kMaxRowAboveCharacters = 240;

// The arguments of read_hand, read once: the strokes checked against their
// limits, the notebook id and the row above only when they are texts (any
// other value counts as absent), the row above trimmed and within its limit.
struct HandRowArguments {
  std::vector<HandStroke> strokes;
  std::optional<std::string> notebook_id;
  std::optional<std::string> above;

  friend bool operator==(const HandRowArguments&, const HandRowArguments&) = default;
};

// The page-reading endpoint with its final "/text" as "/strokes"; any other
// endpoint unchanged.
std::string mathpix_strokes_address(std::string_view page_reading_endpoint);

// {"strokes":{"strokes":{"x":[…],"y":[…]}}}: one list per stroke on each
// axis, in the order given. Each number is written in its shortest form that
// reads back the same (a whole number without a point): nothing is rounded.
std::string mathpix_strokes_body(const std::vector<HandStroke>& strokes);

// The answer for a reading, without a `request`. `text` is the lines joined
// by "=" for a finished row, else the row in the marking's spelling.
// hand_unreadable when the reading holds no line.
Result<HandRowAnswer> hand_row_answer(const HandRecognition& reading, const std::optional<std::string>& above);

// read_hand, once its arguments are read (app/commands/hand_reading_arms.h):
// sends the strokes to the chosen reader under its deadline, and answers the
// reading, with the service's number for it as `request` when the service
// gave one. The product's service is sent `strokes`, the strokes as the
// command gave them. `settings` must outlive the call. No lock is held while
// it waits.
Task<Result<HandRowAnswer>> read_hand_row(const ProviderSettings& settings, ReadingAccount reader,
                                          HandRowArguments arguments, core::JsonBox strokes);

}  // namespace kelvra::app
