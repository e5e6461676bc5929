#pragma once

// Given to every source ahead of its own includes. The JSON library asserts
// where a constant value is read at a key it does not have, and reads past
// the object's end when assertions are off: here such a read throws, so it
// ends the job that made it as any exception ends a job, and fails the test
// that made it instead of aborting the whole binary. The throw sits in a
// lambda so that the library's noexcept functions that assert compile
// without the warning that a throw there always terminates.

// The embedded assets are assembled through the same driver and flags; they
// have no C++ to assert in.
#ifndef __ASSEMBLER__

#include <stdexcept>

#define JSON_ASSERT(condition)        \
  ((condition) ? static_cast<void>(0) \
               : []() { throw std::logic_error("a JSON value was read where it has nothing"); }())

#endif
