#pragma once

// Which version of which item: the reference every item record and request
// names an item version by. Its JSON form is declared with the question
// context's records.

#include <string>

namespace kelvra::app {

struct ItemRef {
  std::string item_id;
  std::string version_id;

  friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

}  // namespace kelvra::app
