#pragma once

// Given to every source ahead of its own includes: the JSON library's
// assertions, which it compiles to nothing in a release build.
//
// One of them guards a constant read at a key the object does not have,
// which reads past the object's end when it is not checked: that one is
// checked in every build, and such a read throws, so it ends the job that
// made it as any exception ends a job, and fails the test that made it
// instead of aborting the whole binary. The library's other assertions (its
// own invariants, checked on every value made, moved and destroyed) made
// the export of a notebook of 10,000 strokes a third slower, and are checked
// in the trees that build the tests only (KELVRA_JSON_CHECK_ALL). An assertion
// is told by its condition's text: the constant is compared while compiling,
// so an assertion left out costs nothing at all.
//
// The throw sits in a lambda so that the library's noexcept functions that
// assert compile without the warning that a throw there always terminates.

// The embedded assets are assembled through the same driver and flags; they
// have no C++ to assert in.
#ifndef __ASSEMBLER__

#include <stdexcept>
#include <string_view>

namespace kelvra::json_assert {

// The condition of the library's constant read at a key (both forms of its
// const operator[]); scripts/check_json_reads holds the library to it.
inline constexpr std::string_view kKeyReadFound = "it != m_value.object->end()";

consteval bool checked(std::string_view condition) {
#ifdef KELVRA_JSON_CHECK_ALL
  return !condition.empty();
#else
  return condition == kKeyReadFound;
#endif
}

}  // namespace kelvra::json_assert

#define JSON_ASSERT(condition)                                                                        \
  (!::kelvra::json_assert::checked(#condition) || (condition)                                         \
       ? static_cast<void>(0)                                                                          \
       : []() { throw std::logic_error("a JSON value was read where it has nothing"); }())

#endif
