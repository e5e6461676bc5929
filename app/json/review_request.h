#pragma once

// The arguments of a review of an item linked to a shared group, read once
// at the command's edge: the review itself, and the commands of its family
// that accept a reviewed item, give it new values, branch it or keep an
// operation's answer, whose envelope's `payload` carries the same members.
// Beside the members every such family reads alike it keeps the arguments as
// received, which a review measures against its limit, its engine reads its
// specification from and the commands echo. Reading never fails: each road
// refuses a member at its own step and in its own words (a replaced version
// that is not there, a group that does not read, bindings that are no
// list), so a review's refusals keep their order.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_request.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

class ReviewRequest {
 public:
  // "baseDocumentId" when it is given at all: null, or its text when it is
  // text.
  std::optional<core::JsonGiven<std::string>> base_document_id;
  // "replaceItem" when it counts (given and not null): the request whose
  // item it is, which names no version unless it reads as an item reference.
  std::optional<ItemRequest> replace_item;
  // "scopeRef" when it counts: the group reference when it reads as one,
  // else none.
  std::optional<std::optional<ScopeRef>> shared_group;
  // "bindings" when it is given at all, as given (null included): each
  // family reads its elements as its own bindings.
  std::optional<core::JsonBox> bindings;
  // "sourceValue", "sourceModel" and "sourceData" (a probability model
  // estimated from data) when they count, as sent: a copy records its source
  // as sent, and the source's own family reads what it names.
  std::optional<core::JsonBox> source_value;
  std::optional<core::JsonBox> source_model;
  std::optional<core::JsonBox> source_data;
  // Whether "guideCase" counts (given and not null): the item is captured
  // from a case of a guide, which the store finds from the arguments as sent.
  bool from_guide_case = false;
  // "text" when it is text.
  std::optional<std::string> text;
  // "mappingConfirmed", "distinctLabelsConfirmed" and "fromDraft": a flag
  // counts only as the JSON value true.
  bool mapping_confirmed = false;
  bool distinct_labels_confirmed = false;
  bool from_draft = false;
  // "sourceRole" and "baseDraftId" when they are text: a reading that
  // vouches for the typed values, and the draft an accepted reading was
  // reviewed on.
  std::optional<std::string> source_role;
  std::optional<std::string> base_draft_id;
  // "specification" as given (null when left out), for the family's own
  // specification reader.
  core::JsonBox specification;
  // The length of the arguments' compact text, which a review holds to its
  // limit.
  std::size_t received_bytes = 0;
  // The arguments read as a request on one item, as the commands that give
  // an item new values, branch it or keep an operation's answer name it.
  ItemRequest as_item_request;

  // The review naming `found` as its item, as a loader hands it on when it
  // found the version the arguments name by their versionId: the arguments
  // as received, and so their length, name it too.
  void name_item(const ItemRef& found);
};

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
ReviewRequest read_review_request(nlohmann::json arguments);

// What the review of an item of an investigation family reads: the
// arguments' "payload" when they give one (with their "item" when both are
// objects and the arguments give one), else the arguments themselves.
nlohmann::json investigation_proposal_of(const nlohmann::json& arguments);

// The record of a notebook command envelope's `payload` (null when absent).
ReviewRequest read_review_payload(const nlohmann::json& envelope);

}  // namespace kelvra::app
