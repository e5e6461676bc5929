#pragma once

// What happens to each piece of a tutor answer as it arrives from the chat
// model: it is stored in the request's tutor message at once and announced
// to the front end; and the one way a request's events are built.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"

namespace kelvra::app {

// The piece callback of one tutor request. A piece that arrives after the
// message has ended is dropped without an event. When the store refuses a
// piece (the answer would grow past its limit, the store is gone), the
// request's cancel signal is raised so that the stream ends, and the front
// end is told with "requestFailed"; the text stored before stays. Copies
// share what the store refused, so the request's worker can tell that
// ending from a cancel by the student.
class TutorReplyDelta {
 public:
  TutorReplyDelta(ServiceHandle service, std::string request_id, std::string notebook_id,
                  std::optional<std::string> math_revision_id)
      : service_(std::move(service)),
        request_id_(std::move(request_id)),
        notebook_id_(std::move(notebook_id)),
        math_revision_id_(std::move(math_revision_id)) {}

  void operator()(std::string_view piece) const;

  // The store's refusal of a piece, once one was refused.
  const std::optional<AppError>& refusal() const { return *refusal_; }

 private:
  ServiceHandle service_;
  std::string request_id_;
  std::string notebook_id_;
  std::optional<std::string> math_revision_id_;
  std::shared_ptr<std::optional<AppError>> refusal_ = std::make_shared<std::optional<AppError>>();
};

// Sends one event of a request: "kind", "notebookId", "requestId",
// "sourceRevisionId", "mathRevisionId" (null when absent) and then every
// entry of `extra` when it is an object, an entry replacing a fixed key of
// the same name. Any other `extra` is ignored.
void emit_request_event(const NotebookService& service, std::string_view kind, std::string_view notebook_id,
                        std::string_view request_id, std::string_view source_revision_id,
                        const std::optional<std::string>& math_revision_id, const nlohmann::json& extra);

}  // namespace kelvra::app
