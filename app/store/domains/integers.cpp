/*
 * Fills in the one record of table name, member pointers, read and insert functions and refusal
 * texts that adapts the generic investigation store to integer contexts.
 */
#include "app/store/domains/integers.h"

#include "app/identity/integers.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

// The header's extern declaration gives this const object external linkage, so IntegerStore can
// name it as its template argument.
const InvestigationDomainRecords<IntegerContext> kIntegerDomainRecords{
    .contexts =
        {
            .family_id = kIntegerFamilyId,
            .table = "integer_contexts",
            .absent_context = "The integer context is absent.",
            .other_notebook = "The integer context belongs to another notebook.",
            .contexts = &MathDocumentState::integer_contexts,
            .read = store_read_integer_context,
            .insert = store_insert_integer_record_text,
        },
    .changed = &MathDocumentChange::integer_contexts,
    .view = store_read_integer_view,
    .question_mismatch = "This question does not match the integer's recorded context.",
};

}  // namespace kelvra::app
