#pragma once

// What happens to each piece of a tutor answer as it arrives from the chat
// model: it is stored in the request's tutor message at once and announced
// to the front end; and the one way a request's events are built.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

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

// The streamed text of a guide so far, shared by its generation task and
// the piece callback.
struct GuideReplyBuffer {
  std::mutex lock;
  std::string text;
  std::uint64_t pieces = 0;
  // The text the store last kept, and why it refused to keep more.
  std::string saved_text;
  std::optional<AppError> save_error;
  // The answer passed its size limit: that ends the request, it is not a
  // failure to save.
  std::optional<AppError> response_limit;
};

// The piece callback of one guide request: keeps the whole text received so
// far in the attempt as each piece arrives and reports "guideProgress" with
// the piece count. When the store will not keep the text the request is
// stopped: past the size limit that is how the answer ends; any other
// refusal leaves an outcome that the task holds for a later save.
class GuideReplyChunk {
 public:
  GuideReplyChunk(ServiceHandle service, std::string request_id, std::string notebook_id,
                  std::shared_ptr<GuideReplyBuffer> buffer)
      : service_(std::move(service)),
        request_id_(std::move(request_id)),
        notebook_id_(std::move(notebook_id)),
        buffer_(std::move(buffer)) {}

  void operator()(std::string_view piece) const;

 private:
  ServiceHandle service_;
  std::string request_id_;
  std::string notebook_id_;
  std::shared_ptr<GuideReplyBuffer> buffer_;
};

// Sends one event of a guide: `extra` with "guideId" and "requestId" (the
// same text), "kind", "notebookId" and "sequence".
void emit_guide_event(const NotebookService& service, std::string_view kind, std::string_view notebook_id,
                      std::string_view request_id, std::uint64_t sequence, nlohmann::json extra);

// Sends one event of a request: "kind", "notebookId", "requestId",
// "sourceRevisionId", "mathRevisionId" (null when absent) and then every
// entry of `extra` when it is an object, an entry replacing a fixed key of
// the same name. Any other `extra` is ignored.
void emit_request_event(const NotebookService& service, std::string_view kind, std::string_view notebook_id,
                        std::string_view request_id, std::string_view source_revision_id,
                        const std::optional<std::string>& math_revision_id, const nlohmann::json& extra);

}  // namespace kelvra::app
