#include "app/foundation/command_records.h"

#include <gtest/gtest.h>

#include <array>
#include <variant>

namespace kelvra::app {
namespace {

struct Draw {};
struct Erase {};
using SketchCommand = std::variant<Draw, Erase>;

SketchCommand read_draw(const DocumentCommand&) { return Draw{}; }
SketchCommand read_erase(const DocumentCommand&) { return Erase{}; }

constexpr std::array kDocuments{
    DocumentCommandRow{"append_working_step"},
    DocumentCommandRow{"draw_logic_line", DocumentFamily::logic},
    DocumentCommandRow{"erase_logic_line", DocumentFamily::logic},
    DocumentCommandRow{"accept_counting", DocumentFamily::counting},
};

// Both directions of the match, on tables of one invented family: a command
// chosen for it by name with no row (the arm a family forgets), a row no
// command reaches, a row of another family's command, and a command every
// family may be sent by what it names.
TEST(FamilyCommandTables, AreHeldToTheDocumentCommandsInBothDirections) {
  constexpr CommandRecordRow<SketchCommand> kWhole[] = {{"draw_logic_line", &read_draw},
                                                        {"erase_logic_line", &read_erase},
                                                        {"append_working_step", &read_draw}};
  constexpr CommandRecordRow<SketchCommand> kMissing[] = {{"draw_logic_line", &read_draw}};
  constexpr CommandRecordRow<SketchCommand> kUnreached[] = {
      {"draw_logic_line", &read_draw}, {"erase_logic_line", &read_erase}, {"rename_logic_line", &read_erase}};
  constexpr CommandRecordRow<SketchCommand> kOthers[] = {
      {"draw_logic_line", &read_draw}, {"erase_logic_line", &read_erase}, {"accept_counting", &read_erase}};
  static_assert(family_table_breach(kWhole, DocumentFamily::logic, kDocuments).empty());
  static_assert(family_table_breach(kMissing, DocumentFamily::logic, kDocuments) == "erase_logic_line");
  static_assert(family_table_breach(kUnreached, DocumentFamily::logic, kDocuments) == "rename_logic_line");
  static_assert(family_table_breach(kOthers, DocumentFamily::logic, kDocuments) == "accept_counting");
  // A family chosen by no command's name still holds rows only for commands
  // sent by what they name.
  static_assert(family_table_breach(kWhole, DocumentFamily::scalar, kDocuments) == "draw_logic_line");
  SUCCEED();
}

}  // namespace
}  // namespace kelvra::app
