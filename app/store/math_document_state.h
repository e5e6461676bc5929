#pragma once

// The loaded state a math-document command is applied to. The caller (the
// notebook service) loads it before the command runs; the family appliers
// read it and answer a change for the caller to store, never touching the
// store themselves.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/batch_json.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/scope_json.h"

namespace kelvra::app {

// The notebook's current math revision with what came with it; read only
// when the first document is seeded from it.
struct CurrentRevisionBundle {
  MathRevision revision;
  std::vector<nlohmann::json> source_refs;
  std::optional<DraftVersion> draft;  // the version it was accepted from, when found
};

struct MathDocumentState {
  std::string notebook_id;
  std::optional<Document> document;  // absent before the notebook's first math item
  std::vector<Item> items;           // the item versions loaded for the document
  std::vector<Context> contexts;     // the context versions those items point at
  std::vector<Step> steps;           // the notebook's working steps
  std::vector<Scope> scopes;         // connected algebra groups with their members
  DraftVersion current_draft;        // head version of the expression draft
  std::optional<Batch> batch;        // the review batch waiting for acceptance
  std::string notation;              // the notebook's notation, a language code
  std::optional<CurrentRevisionBundle> current_revision;
};

}  // namespace kelvra::app
