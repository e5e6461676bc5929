#include "app/commands/logic_guides.h"

#include "core/json/member.h"

namespace kelvra::app {

bool names_logic_proof(const nlohmann::json& payload) {
  return core::json_member_or_null(payload, "proofRef").is_object();
}

Task<Result<nlohmann::json>> capture_logic_guide(ServiceHandle, nlohmann::json, const OpenNotebookView&) {
  co_return std::unexpected(new_app_error("unsupported_guide_profile",
                                          "This mathematical profile is unavailable in this version of Kelvra."));
}

Task<CommandAnswer> apply_logic_guided_case(ServiceHandle, std::string, nlohmann::json, nlohmann::json) {
  co_return std::unexpected(new_app_error("unsupported_guide_profile",
                                          "This mathematical profile is unavailable in this version of Kelvra."));
}

}  // namespace kelvra::app
