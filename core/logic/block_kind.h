#pragma once

namespace kelvra::core::logic {

// Why a proof block was opened: the proof itself, an assumption to
// discharge, an arbitrary object to generalise over, or a witness of an
// existential. The stored proof tree and the proof kernel's blocks share it.
enum class BlockKind { Root, Assumption, Arbitrary, Existential };

}  // namespace kelvra::core::logic
