#include <array>

#include "app/foundation/counting/links.h"
#include "app/foundation/geometry/source_recheck.h"
#include "app/foundation/integers/links.h"
#include "app/foundation/probability/links.h"
#include "app/foundation/sequences/links.h"
#include "app/store/domains/connected.h"
#include "app/store/domains/counting.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/domains/probability.h"
#include "app/store/domains/sequences.h"
#include "app/store/math_document_store.h"

namespace kelvra::app {

namespace {

// A domain whose items follow the group their context links: its store
// loads and keeps the records, its foundation's follow-up decides. Neither
// the whole thought's clearing (it leaves no item) nor the sources (no
// binding of theirs is looked at here) concern it.
template <auto Recheck, auto Follow>
Result<bool> follow_linked_domain_items(StoreConnection& connection, std::string_view notebook_id,
                                        Document& document, bool, const CurrentSources&) {
  return Recheck(connection, notebook_id, document, Follow);
}

// The domain stores review their own records of the revised document in
// this order, each on the document as the one before left it and each
// answering whether it changed anything (its failure is returned):
// connected algebra (given the document, `clear` and the current sources),
// geometry (given the document and `clear`), then sequences, integers,
// counting and probability (given the document), which all see the groups
// as the first left them.
constexpr std::array kDocumentSourceReviews{
    DomainSourceReview{"connected", store_refresh_connected_groups},
    DomainSourceReview{"geometry", recheck_geometry_items},
    DomainSourceReview{"sequences",
                       follow_linked_domain_items<SequenceStore::recheck_items, follow_sequence_group_change>},
    DomainSourceReview{"integers",
                       follow_linked_domain_items<IntegerStore::recheck_items, follow_integer_group_change>},
    DomainSourceReview{"counting",
                       follow_linked_domain_items<CountingStore::recheck_items, check_counting_shared_links>},
    DomainSourceReview{"probability",
                       follow_linked_domain_items<ProbabilityStore::recheck_items, check_probability_shared_links>},
};

}  // namespace

std::span<const DomainSourceReview> document_source_reviews() { return kDocumentSourceReviews; }

}  // namespace kelvra::app
