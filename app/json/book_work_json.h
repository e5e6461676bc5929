#pragma once

// The records that the book work operations on lines of working answer.
// They reach the front end as generic values (keys sorted); the
// declarations keep the order in which the fields are written. Keys named
// `by_latex`, `value_latex`, `left_is` and `right_is` keep their underscores
// on the wire.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"

namespace kelvra::app {

// One move of working: what it does, the axioms it rests on and, when it has
// one, what it does it by (plain and LaTeX).
struct WorkMove {
  std::string does;
  std::vector<std::string> axioms;
  std::optional<std::string> by;
  std::optional<std::string> by_latex;
  bool operator==(const WorkMove&) const = default;
};

struct WorkLine {
  std::string text;
  std::string latex;
  std::optional<std::vector<WorkMove>> moved;  // the moves that led to the line
  bool operator==(const WorkLine&) const = default;
};

// One line of a full working, with the line of the author's working it
// stands for, when there is one.
struct Change {
  std::string text;
  std::string latex;
  std::optional<std::vector<WorkMove>> moved;
  std::optional<std::uint64_t> authors;
  bool operator==(const Change&) const = default;
};

struct WorkSide {
  std::string does;
  std::optional<std::string> by;
  std::optional<std::string> by_latex;
  std::optional<std::string> gone;
  bool operator==(const WorkSide&) const = default;
};

// Where a working breaks: what each side did and the axiom that fails.
struct WorkBreak {
  WorkSide left;
  WorkSide right;
  std::uint8_t axiom = 0;
  bool operator==(const WorkBreak&) const = default;
};

struct WorkCheck {
  std::string value;
  std::string value_latex;
  std::string left;
  std::string left_is;
  std::string right;
  std::string right_is;
  bool holds = false;
  bool operator==(const WorkCheck&) const = default;
};

struct WorkedLines {
  std::vector<WorkLine> lines;
  std::optional<WorkCheck> check;
  bool operator==(const WorkedLines&) const = default;
};

struct WorkAttempt {
  bool right = false;
  std::vector<WorkLine> lines;
  std::optional<WorkCheck> check;
  std::optional<WorkBreak> broken;
  bool operator==(const WorkAttempt&) const = default;
};

struct WorkOffer {
  std::string id;
  bool right = false;
  std::map<std::string, std::string> values;  // written in byte order of the keys
  bool operator==(const WorkOffer&) const = default;
};

struct WorkWeight {
  std::string left;
  std::string right;
  bool level = false;
  bool operator==(const WorkWeight&) const = default;
};

// Why a book work operation gives no answer.
enum class WorkRefusal : std::uint8_t { Unread, NoRecipe, NoSingleSolution, NoneFound, NoNumber };

const core::JsonRecord<WorkMove>& json_record(core::JsonType<WorkMove>);
const core::JsonRecord<WorkLine>& json_record(core::JsonType<WorkLine>);
const core::JsonRecord<Change>& json_record(core::JsonType<Change>);
const core::JsonRecord<WorkSide>& json_record(core::JsonType<WorkSide>);
const core::JsonRecord<WorkBreak>& json_record(core::JsonType<WorkBreak>);
const core::JsonRecord<WorkCheck>& json_record(core::JsonType<WorkCheck>);
const core::JsonRecord<WorkedLines>& json_record(core::JsonType<WorkedLines>);
const core::JsonRecord<WorkAttempt>& json_record(core::JsonType<WorkAttempt>);
const core::JsonRecord<WorkOffer>& json_record(core::JsonType<WorkOffer>);
const core::JsonRecord<WorkWeight>& json_record(core::JsonType<WorkWeight>);
const core::JsonEnum<WorkRefusal>& json_enum(core::JsonType<WorkRefusal>);

}  // namespace kelvra::app
