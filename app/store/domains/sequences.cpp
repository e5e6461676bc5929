/*
 * Describes sequence contexts to the generic investigation-record template as one constant table
 * of names, messages, member addresses and store functions, with no logic of its own.
 */
#include "app/store/domains/sequences.h"

#include "app/identity/sequences.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

// Designated initializers must follow the order in which the struct declares its fields, so
// reordering them here fails to compile. The state and change entries name different types, so
// neither can replace the other.
const InvestigationDomainRecords<SequenceContext> kSequenceDomainRecords{
    .contexts =
        {
            .family_id = kSequenceFamilyId,
            .table = "sequence_contexts",
            .absent_context = "The sequence context is absent.",
            .other_notebook = "The sequence context belongs to another notebook.",
            .contexts = &MathDocumentState::sequence_contexts,
            .read = store_read_sequence_context,
            .insert = store_insert_sequence_record_text,
        },
    .changed = &MathDocumentChange::sequence_contexts,
    .view = store_read_sequence_view,
    .question_mismatch = "This question does not match the sequence's recorded context.",
};

}  // namespace kelvra::app
