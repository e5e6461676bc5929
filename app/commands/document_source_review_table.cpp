#include <array>

#include "app/foundation/geometry/source_recheck.h"
#include "app/store/domains/connected.h"
#include "app/store/math_document_store.h"

namespace kelvra::app {

namespace {

// The domain stores review their own records of the revised document in
// this order, each on the document as the one before left it and each
// answering whether it changed anything (its failure is returned):
// connected algebra (given the document, `clear` and the current sources),
// geometry (given the document and `clear`), then sequences, integers,
// counting and probability (given the document). The others join after
// geometry as their stores arrive.
constexpr std::array kDocumentSourceReviews{
    DomainSourceReview{"connected", store_refresh_algebra_groups},
    DomainSourceReview{"geometry", recheck_geometry_items},
};

}  // namespace

std::span<const DomainSourceReview> document_source_reviews() { return kDocumentSourceReviews; }

}  // namespace kelvra::app
