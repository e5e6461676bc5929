/*
 * Answers from two places in turn: the store supplies the request and, for a guide attempt, its
 * guideId; the results held in memory then decide whether the stored status is replaced.
 */
#include "app/service/tutor_activity.h"

#include "app/store/guide_store.h"
#include "app/store/requests.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<nlohmann::json> read_tutor_activity(NotebookService& service) {
  auto activity = with_store_reading(service, [](NotebookStore& store) -> Result<nlohmann::json> {
    auto read = store_read_global_tutor_activity(store.connection);
    if (!read) return read;
    const auto request = read->find("requestId");
    // With nothing pending the value is null, on which find gives end(), so the null goes back
    // unchanged.
    if (request == read->end() || !request->is_string()) return read;
    auto guide = store_guide_attempt_exists(store.connection, request->get_ref<const std::string&>());
    if (!guide) return std::unexpected(std::move(guide.error()));
    if (*guide) (*read)["guideId"] = *request;
    return read;
  });
  if (!activity) return activity;
  const std::string* request_id = core::json_text_member(*activity, "requestId");
  if (request_id == nullptr) return activity;
  auto held = service.held_guide_results.lock();
  if (!held) return std::unexpected(new_app_error("request_unavailable", "Guide recovery is unavailable."));
  // This status is written into the answer alone; the stored request keeps its own.
  if ((*held)->contains(*request_id)) (*activity)["status"] = "waiting_to_save";
  return activity;
}

}  // namespace kelvra::app
