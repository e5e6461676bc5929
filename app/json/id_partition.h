#pragma once

// Splits notebook ids by whether a store already holds them, so that a copy
// being imported can tell the notebooks it would replace from the new ones.

#include <string>
#include <unordered_set>
#include <vector>

namespace kelvra::app {

struct IdPartition {
  std::vector<std::string> found;      // in input order, duplicates kept
  std::vector<std::string> not_found;  // likewise
};

// Ids are compared byte for byte: one that differs from a known id only in
// case is not found.
IdPartition partition_ids_by_membership(const std::vector<std::string>& ids,
                                        const std::unordered_set<std::string>& known);

}  // namespace kelvra::app
