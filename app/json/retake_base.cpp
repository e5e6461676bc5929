/*
 * Looks up the base version in a payload without copying it: the returned pointer leads into
 * payload and lasts no longer than that string does.
 */
#include "app/json/retake_base.h"

#include <nlohmann/json.hpp>

namespace kelvra::app {

const std::string* retake_base_version_id(const nlohmann::json& payload) {
  if (!payload.is_object()) return nullptr;
  const auto found = payload.find("basePageVersionId");
  if (found == payload.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

}  // namespace kelvra::app
