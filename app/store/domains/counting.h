#pragma once

// The stored records of counting items: each item version names one version
// of its counting context (table counting_contexts), which binds the
// parameters of its counting specification to typed values, copied results
// or the symbols of one algebra group version. The review never reads the
// store, so these loads gather, before it runs, the items, contexts and
// groups a request reaches, with the item a value or model is copied from
// and the captured case of a counting guide. Nothing here commits: every
// call runs inside the caller's transaction.

#include "app/json/counting_json.h"
#include "app/store/domains/investigation_domain_store.h"

namespace kelvra::app {

// The family id is "counting-investigation-v1"; the refusals name the
// counting context ("The counting context is absent.", "The counting context
// belongs to another notebook.", "Keep each counting record within 256
// KiB.", "This question does not match the counting's recorded context.").
extern const InvestigationDomainRecords<CountingContext> kCountingDomainRecords;
using CountingStore = InvestigationDomainStore<kCountingDomainRecords>;

// The contexts of the document's counting items, then the payload's `item`
// and `replaceItem` and the group of its `scopeRef` (null counts as absent;
// a value that is no reference is invalid_data). Then the source item: the
// `item` of `sourceValue` when that key is present (even as null), else of
// `sourceModel`, is collected here and handed to the sequence, integer and
// construction resolvers, so its own domain loads what it needs. Last the
// `guideCase`: a case of a counting guide is captured as {guideCase,
// snapshot}; a guide of another profile captures nothing.
Result<void> store_resolve_counting_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                 const ReviewLoadPayload& payload);

}  // namespace kelvra::app
