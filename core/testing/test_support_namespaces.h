#pragma once

// Test helpers live in two namespaces: kelvra::test_support (trees, clocks,
// slip tables) and kelvra::core::test_support (JSON cases, fixtures). A test
// inside kelvra::core that writes test_support::name for the first finds the
// second once any header of the second is seen, which a unity batch may do
// for it. Seen through the second, the first's names are found either way.

namespace kelvra::test_support {}

namespace kelvra::core::test_support {
using namespace kelvra::test_support;
}  // namespace kelvra::core::test_support
