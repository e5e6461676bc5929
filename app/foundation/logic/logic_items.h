#pragma once

// Every formula of a logic proof (a premise, the goal, the assumption of a
// block, the conclusion of a line) is an ordinary math item whose meaning is
// in the family "logic-v1" and carries the formula; proofs name these items
// by reference and never hold formulas themselves. Here a logic item is read
// back into its formula, made from what the student typed or from a formula
// already in the document, a line's citations are resolved to the items
// they cite, and one logic item's workspace is answered.
//
// Everything runs over the loaded state of one command and changes it not;
// new records go to the command's pending change.

#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_answers.h"
#include "app/json/logic_request.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"
#include "core/logic/formula.h"
#include "core/logic/formula_reader.h"

namespace kelvra::app {

// The meaning of a logic item: {family: {id "logic-v1", version 1},
// payload: {formula, kind "formula"}}, keys sorted.
nlohmann::json logic_formula_meaning(const core::logic::Formula& formula);

// The item's formula. In this order: no meaning is interpretation_needed
// "This line needs a formal reading."; a family that is not exactly {id
// "logic-v1", version 1} (a further member, version 1.0) or a payload kind
// other than "formula" is family_unavailable "Use a formula in the logic-v1
// family."; a formula that does not read is invalid_data.
Result<core::logic::Formula> read_logic_item_formula(const Item& item);

// The first item version of the state whose itemId and id are the
// reference's; not_found "This formula version is unavailable in the
// notebook." otherwise.
Result<const Item*> find_logic_item_version(const MathDocumentState& state, const ItemRef& reference);

// The formula of the item version the reference names: the failures of
// `find_logic_item_version`, then those of `read_logic_item_formula`.
Result<core::logic::Formula> read_referenced_logic_formula(const MathDocumentState& state, const ItemRef& reference);

// A new logic item for a line formula request: a JSON text, or an object
// with `item` (a current formula whose text and sources it takes), `text`
// (the text, over the item's when both are given) and `sources` (a list,
// read only without `item`; without it a typed draft version is added to
// the change and cited). The text is read over the context's signature with
// the parameters in scope and the notebook's notation, under binder ids
// prefixed by the new version id. With `keep_unread` a text that does not
// read still gives an item, with no meaning and the reading error as its
// diagnostic; without it the reading error is answered. The item's sources
// list is added to the change's source lists; the item itself is not added
// (`add_new_item_version` does that).
Result<Item> make_logic_line_item(const MathDocumentState& state, const LogicContext& context,
                                  const LogicLine& line, const core::logic::ParameterIdsByName& parameters,
                                  MathDocumentChange& change, bool keep_unread);

// Appends the item's reference to the document's items and the item to the
// change's items; answers the reference.
ItemRef add_new_item_version(Document& document, MathDocumentChange& change, Item item);

// The items a line's citations cite, in citation order, duplicates kept:
// a premise its item reference, an assumption its block's assumption (none
// for a block without one), a step the conclusion item of that line. A
// cited step must be a line of `proof` (the version being edited, whose
// tree is searched): another proof's line and a superseded version of one
// of its own lines are refused alike. Steps are looked up among `pending`
// (the steps the edit writes) before the state's.
Result<std::vector<ItemRef>> resolve_logic_citations(const MathDocumentState& state, const Proof& proof,
                                                     const nlohmann::json& citations,
                                                     std::span<const Step> pending = {});

// What the workspace can do with one logic item in its context:
//   status "ready", no diagnostic, availableViews (with "truth" only when
//     the formula's truth table can be built), and the classical profile's
//     operations;
//   status "unavailable", the error as its diagnostic, availableViews
//     ["meaning", "working"] when the formula does not read or check.
LogicItemCapability logic_item_workspace(const Item& item, const LogicContext& context);

}  // namespace kelvra::app
