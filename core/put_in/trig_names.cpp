/*
 * Writes a key as LaTeX, taking the function word from the given notation, so the stored name only
 * selects a word and is never printed.
 */
#include "core/put_in/trig_names.h"

namespace kelvra::core {

std::string format_trig_name(const PutInKey& side, const Notation& notation) {
  if (side.kind == PutInKey::Kind::Letter) return side.letter;
  const notation::Functions& words = notation.functions;
  const std::string& word = side.function == "sen" ? words.sine : side.function == "cos" ? words.cosine : words.tangent;
  return "\\operatorname{" + word + "} " + side.letter;
}

}  // namespace kelvra::core
