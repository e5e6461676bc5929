/*
 * Splits the ids in one pass with a set lookup for each, so the work grows with the list.
 */
#include "app/json/id_partition.h"

namespace kelvra::app {

IdPartition partition_ids_by_membership(const std::vector<std::string>& ids,
                                        const std::unordered_set<std::string>& known) {
  IdPartition out;
  for (const auto& id : ids) (known.contains(id) ? out.found : out.not_found).push_back(id);
  return out;
}

}  // namespace kelvra::app
