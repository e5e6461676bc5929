#pragma once

// The book-work records of the notebook service that the working-lines
// engine does not answer itself. They reach the front end as generic values
// (keys sorted); the declaration keeps the order in which the fields are
// written.
//
//   BookNumber: at, value, side, of_x

#include <cstdint>
#include <string>

#include "core/json/codec.h"

namespace kelvra::app {

// One number of a line of working as the student may change it: its
// position among the line's numbers (from 0), its text as written, the side
// of the first "=" it stands on ("left" or "right"), and whether it
// multiplies what follows it (a letter or an opening bracket).
struct BookNumber {
  std::uint64_t at = 0;
  std::string value;
  std::string side;
  bool of_x = false;

  friend bool operator==(const BookNumber&, const BookNumber&) = default;
};

const core::JsonRecord<BookNumber>& json_record(core::JsonType<BookNumber>);

}  // namespace kelvra::app
