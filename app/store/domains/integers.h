#pragma once

// The stored records of integer ("Numbers") items: each item version names
// one version of its integer context (table integer_contexts), which binds
// its named inputs to typed values, copied results or the symbols of one
// algebra group version. The family id is "integer-investigation-v1"; the
// refusals name the integer context ("The integer context is absent.",
// "The integer context belongs to another notebook.", "Keep each integer
// record within 256 KiB.", "This question does not match the integer's
// recorded context.").

#include "app/json/integers_json.h"
#include "app/store/domains/investigation_domain_store.h"

namespace kelvra::app {

extern const InvestigationDomainRecords<IntegerContext> kIntegerDomainRecords;
using IntegerStore = InvestigationDomainStore<kIntegerDomainRecords>;

}  // namespace kelvra::app
