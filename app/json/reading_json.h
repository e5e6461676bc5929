#pragma once

// What a reader answers for a row written on the screen and for a
// photographed page. Mathpix's answers are mapped into these by the
// providers; the product's reading service answers them as JSON, read here
// in either form (object or array of the fields in declared order). Both
// records are open: keys they do not know are skipped, so a `request` number
// beside them is the caller's to look at. Neither is ever written back.
// The answer of a row's reading to the window is a record of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The reading of one handwritten row. From Mathpix the LaTeX is trimmed and
// holds 1 to 1024 characters; the reading service may answer it empty.
struct HandRecognition {
  std::string latex;
  std::optional<double> confidence;

  friend bool operator==(const HandRecognition&, const HandRecognition&) = default;
};

// The reading of one page.
struct PageRecognition {
  std::string text;     // as the reader wrote it, not trimmed
  core::JsonBox lines;  // the reader's line data, never looked into
  std::optional<double> confidence;
  std::optional<std::string> provider_request_id;
  std::uint64_t duration_ms = 0;  // 0 for a reading reused from an earlier attempt

  friend bool operator==(const PageRecognition&, const PageRecognition&) = default;
};

// What the window is told of a row's reading: {confidence (null when the
// reader gave none), finished, latex as read, lines, text}, and the reading
// service's number for it as `request` when it gave one.
struct HandRowAnswer {
  std::optional<double> confidence;
  bool finished = false;
  std::string latex;
  std::vector<std::string> lines;
  std::string text;
  std::optional<std::int64_t> request;

  friend bool operator==(const HandRowAnswer&, const HandRowAnswer&) = default;
};

const core::JsonRecord<HandRecognition>& json_record(core::JsonType<HandRecognition>);
const core::JsonRecord<PageRecognition>& json_record(core::JsonType<PageRecognition>);
const core::JsonRecord<HandRowAnswer>& json_record(core::JsonType<HandRowAnswer>);

// A parsed answer body as the record; the failure is the codec's, which the
// caller words for the student.
// The body of a row's reading for the reading service: {"strokes": [{"x",
// "y"}…]}, each stroke's "x" and "y" as the command gave them (null where a
// stroke has none).
core::JsonBox wire_write_row_strokes_body(const nlohmann::json& strokes);

core::JsonResult<HandRecognition> wire_read_hand_recognition_value(const nlohmann::json& value);
core::JsonResult<PageRecognition> wire_read_page_recognition_value(const nlohmann::json& value);

}  // namespace kelvra::app
