#pragma once

// The commands that edit the math document, in one table that every floor
// they pass through reads: the command table serves each on the item edit
// path, the router sends the ones that name their family here to that
// family, and the store commits the change each one prepared. A command that
// edits the document is added here and nowhere else among these three.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvra::app {

// The families of the math document.
enum class DocumentFamily {
  data,
  integers,
  probability,
  counting,
  sequences,
  geometry,
  logic,
  scalar,
  // Connected algebra groups: never chosen by name, their commands reach
  // them through the scalar family, which hands them on.
  connected,
};

// One command that edits the math document: its name, and the family it
// goes to by that name alone. A command without one is sent by what it
// names (a context or an acceptance of a logic formula, a working step's
// item) or to the scalar family, which hands a group's on.
struct DocumentCommandRow {
  std::string_view name;
  std::optional<DocumentFamily> family = std::nullopt;
  // A command that changes a geometry construction: the items of other
  // domains that link a group must still find it in the document it
  // prepared.
  bool changes_construction = false;
  // A command that opens a review batch, which names the batch in its
  // answer and is no action an undo takes back.
  bool opens_review_batch = false;
};

// The row of a command that changes a construction.
constexpr DocumentCommandRow construction_command(std::string_view name) {
  return DocumentCommandRow{name, DocumentFamily::geometry, true};
}

inline constexpr std::array kDocumentCommandRows{
    // Math items.
    DocumentCommandRow{.name = "prepare_math_items", .opens_review_batch = true},
    DocumentCommandRow{"accept_math_items"},
    DocumentCommandRow{"set_math_context"},
    DocumentCommandRow{"append_working_step"},
    DocumentCommandRow{"remove_math_item"},
    DocumentCommandRow{"remove_working_step"},
    DocumentCommandRow{"reorder_math_items"},
    // Domain workspaces: reviewed item edits.
    DocumentCommandRow{"accept_data", DocumentFamily::data},
    DocumentCommandRow{"branch_data", DocumentFamily::data},
    DocumentCommandRow{"edit_data_rows", DocumentFamily::data},
    DocumentCommandRow{"append_data_import", DocumentFamily::data},
    DocumentCommandRow{"accept_probability", DocumentFamily::probability},
    DocumentCommandRow{"branch_probability", DocumentFamily::probability},
    DocumentCommandRow{"set_probability_inputs", DocumentFamily::probability},
    DocumentCommandRow{"accept_counting", DocumentFamily::counting},
    DocumentCommandRow{"branch_counting", DocumentFamily::counting},
    DocumentCommandRow{"set_counting_parameters", DocumentFamily::counting},
    DocumentCommandRow{"accept_integer", DocumentFamily::integers},
    DocumentCommandRow{"branch_integer", DocumentFamily::integers},
    DocumentCommandRow{"set_integer_values", DocumentFamily::integers},
    DocumentCommandRow{"accept_sequence", DocumentFamily::sequences},
    DocumentCommandRow{"branch_sequence", DocumentFamily::sequences},
    DocumentCommandRow{"set_sequence_parameters", DocumentFamily::sequences},
    construction_command("accept_geometry_construction"),
    construction_command("branch_geometry_construction"),
    construction_command("set_geometry_inputs"),
    construction_command("remove_geometry_object"),
    DocumentCommandRow{"accept_function_specification", DocumentFamily::geometry},
    DocumentCommandRow{"accept_algebra_scope"},
    DocumentCommandRow{"branch_algebra_scope"},
    DocumentCommandRow{"accept_algebra_system"},
    DocumentCommandRow{"remove_algebra_system"},
    DocumentCommandRow{"set_algebra_context"},
    DocumentCommandRow{"create_logic_proof", DocumentFamily::logic},
    DocumentCommandRow{"edit_logic_proof", DocumentFamily::logic},
    DocumentCommandRow{"remove_logic_proof", DocumentFamily::logic},
};

inline constexpr std::size_t kDocumentCommandCount = kDocumentCommandRows.size();

// The row of a document command, or none.
constexpr const DocumentCommandRow* find_document_command_row(std::string_view name) {
  for (const DocumentCommandRow& row : kDocumentCommandRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Names are unique: a command spelt twice would be served, routed and
// committed by whichever row comes first.
consteval bool document_command_names_are_unique() {
  for (std::size_t i = 0; i < kDocumentCommandRows.size(); ++i) {
    for (std::size_t j = i + 1; j < kDocumentCommandRows.size(); ++j) {
      if (kDocumentCommandRows[i].name == kDocumentCommandRows[j].name) return false;
    }
  }
  return true;
}
static_assert(document_command_names_are_unique(), "a document command is named twice in kDocumentCommandRows");

}  // namespace kelvra::app
