#pragma once

// The records a question is answered from when it names a thing the notebook
// holds: a passage of a page, an item, a working step or a domain record.
// The records named by the question are read and checked against it;
// nothing is written. The object the tutor is given is built from them one
// floor up (app/questions/question_context.h), after the read returns and
// so outside the store lock.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/logic.h"
#include "app/store/sql.h"
#include "core/json/json_box.h"

namespace kelvra::app {

namespace question_records {

// The current mathematics or a guide step: no records of the notebook (the
// guide store reads a guide step's object itself).
struct None {};

// An object read whole with its records: a guide step's (guide_store.h).
struct Answered {
  core::JsonBox object;
};

// A reading's passages with their texts, in the order the question gives
// them.
struct Reading {
  std::vector<PagePassage> passages;
  std::vector<std::string> texts;
};

// A scalar item of the question's recorded context, with that context's
// stored record (null for an item without one).
struct OfItem {
  Item item;
  core::JsonBox context;
};

// A working step; one without a saved domain result (saved_step_result)
// also with its context's stored record and its premise items in order.
struct OfStep {
  Step step;
  core::JsonBox context;
  std::vector<Item> premises;
};

// A group's member or a system, named by the request.
struct Connected {
  core::JsonBox request;
  ConnectedQuestionRecords records;
};

struct Logic {
  LogicQuestionRecords records;
};

// A construction's object or a function or geometry item, named by the
// request, with the state loaded for it.
struct Geometry {
  core::JsonBox request;
  MathDocumentState state;
};

// An item of an investigation family with the state loaded for it (the
// item, its recorded context and that context's group, and for probability
// the run a selection names, for data the rows of its dataset version),
// and the selection the question names (none for the whole item). Its facts re-run the item's calculations, so they
// are built off the store, under a computation permit.
enum class InvestigationFamily { integers, sequences, probability, counting, data };
struct Investigation {
  InvestigationFamily family;
  ItemRef item;
  std::optional<core::JsonBox> selection;
  MathDocumentState state;
};

}  // namespace question_records

using QuestionRecords =
    std::variant<question_records::None, question_records::Answered, question_records::Reading,
                 question_records::OfItem, question_records::OfStep, question_records::Connected,
                 question_records::Logic, question_records::Geometry, question_records::Investigation>;

// The records of a question about `context`. A reading's passages are
// checked against the notebook's pages; an item must be the version the
// context names with the context it names ("This question does not match
// the item's recorded context."). An item of a function family is read as a
// function or geometry item, an integer, sequence, probability, counting
// or data item (or a selection of one) with its context; an item of one of
// those families recorded without its context is invalid_request naming
// the context. The current mathematics and guide steps read nothing
// (None).
Result<QuestionRecords> store_read_question_records(StoreConnection& connection, std::string_view notebook_id,
                                                    const QuestionContext& context);

// Whether the object of these records is worked out by a domain's facts
// builder, which re-runs the item's calculations or its construction: such
// an object is built off the store, on a blocking thread under a
// computation permit, never inside a store transaction.
bool question_facts_are_computed(const QuestionRecords& records);

// The result a domain workspace saved with a step that describes the step
// to the tutor: the first of its data, probability, counting, integer and
// sequence results, with the interpretation state it is told as. None for a
// step without one.
struct SavedStepResult {
  const nlohmann::json* value;
  std::string_view state;
};
std::optional<SavedStepResult> saved_step_result(const Step& step);

// The object of a question built from its records: none for None, the
// object itself for Answered, else the object of
// app/questions/question_context.h. Its builders stand above the
// store, so it is defined on the command floor
// (app/commands/question_object_builder.cpp); store code that checks a
// question inside its own transaction builds through it.
Result<std::optional<nlohmann::json>> build_question_object(QuestionRecords records, const QuestionContext& context);

}  // namespace kelvra::app
