#pragma once

// The document of one working, held by the marker as a value: the items its
// lines became, their contexts and the steps recorded between them. Lines
// are accepted and steps appended by the same family appliers a notebook
// command runs, and questions are asked of the same registered operations,
// on this document alone: nothing is written to any store, no command is
// sent, and a copy of the document is a judging's state to carry on from.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/operations/operation_questions.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

struct MathDocumentChange;

// The new item's reference, or the code of the reason no item was accepted.
struct ItemAccepted {
  ItemRef item;
};
struct ItemNotAccepted {
  std::string code;
};
using ItemOutcome = std::variant<ItemAccepted, ItemNotAccepted>;

// A step as it was recorded: the outcome of its identity check and its
// conclusion's item, or the refusal to record it, kept as a value. A text
// conclusion is always added as an item; a conclusion kept as a result
// names none, and its reference's texts are empty.
struct RecordedStep {
  std::string outcome;
  ItemRef conclusion;
};
struct RefusedStep {
  AppError error;
};
using StepRecording = std::variant<RecordedStep, RefusedStep>;

class MarkerDocument {
 public:
  explicit MarkerDocument(const core::Notation& notation);
  // A copy carries on from where the original stood, with answers of its
  // own kept apart.
  MarkerDocument(const MarkerDocument& other);
  MarkerDocument& operator=(const MarkerDocument& other);
  MarkerDocument(MarkerDocument&&) noexcept;
  MarkerDocument& operator=(MarkerDocument&&) noexcept;
  ~MarkerDocument();

  // The items the document holds.
  std::size_t item_count() const;

  // The expression text taken as the draft, cut into its review, and its
  // one proposed item accepted with the meaning the review gives it.
  ItemOutcome accept_expression(std::string expression);

  // The step premise → conclusion recorded with its identity check.
  StepRecording append_step(const ItemNaming& premise, std::string conclusion, std::string relation, bool answer,
                            const std::optional<std::string>& interval,
                            const std::optional<core::LetterCondition>& condition);

  // The registered operations' answers to the checker's questions, run on
  // the document in its notation. An identity check the document keeps is
  // handed out without running or copying it again.
  Result<IdentityAnswer> ask(const IdentityQuestion& question) const;
  Result<std::optional<SlipAnswer>> ask(const SlipQuestion& question) const;
  Result<core::JsonBox> ask(const ValueQuestion& question) const;
  Result<std::optional<SmallStepsAnswer>> ask(const SmallStepsQuestion& question) const;
  Result<std::optional<std::string>> ask(const NameStepQuestion& question) const;
  Result<std::optional<SolveAnswer>> ask(const SolveQuestion& question) const;
  Result<std::optional<std::string>> ask(const ExpandQuestion& question) const;

 private:
  // Takes a change the appliers answered into the document.
  void take(MathDocumentChange change);
  // The document version the next change is made on; none before the first.
  std::optional<std::string> current_document_id() const;

  // The review input and the versions held, kept out of line, so that a
  // file that asks the document needs none of the document's records.
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace kelvra::app
