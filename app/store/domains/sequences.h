#pragma once

// The stored records of sequence items: each item version names one version
// of its sequence context (table sequence_contexts), which binds its
// parameters to exact values or the symbols of one algebra group version.
// The family id is "sequence-v1"; the refusals name the sequence context
// ("The sequence context is absent.", "The sequence context belongs to
// another notebook.", "Keep each sequence record within 256 KiB.", "This
// question does not match the sequence's recorded context.").

#include "app/json/sequences_json.h"
#include "app/store/domains/investigation_domain_store.h"

namespace kelvra::app {

extern const InvestigationDomainRecords<SequenceContext> kSequenceDomainRecords;
using SequenceStore = InvestigationDomainStore<kSequenceDomainRecords>;

}  // namespace kelvra::app
