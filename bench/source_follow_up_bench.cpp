// What removing a page costs once the mathematics read from it must follow:
// remove_page through the notebook command applier on a document of 100
// items, the circle and line construction whose object B was read from the
// removed page and 95 items either of the sequence, integer, counting and
// probability domains, all linked to the construction's group, or of no
// group at all. Dropping B moves the group, so the construction and every
// linked item get new versions in the one command.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "app/testing/linked_domain_book.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

// The construction brings five object items.
constexpr std::size_t kOtherItems = 95;

void time_remove_page(benchmark::State& state, std::size_t linked_items, std::size_t plain_items) {
  for (auto _ : state) {
    auto book = std::make_unique<testing::LinkedDomainBook>(linked_items, plain_items);
    const auto started = std::chrono::steady_clock::now();
    auto removed = book->remove_page();
    const auto ended = std::chrono::steady_clock::now();
    if (!removed) {
      state.SkipWithError(removed.error().message.c_str());
      return;
    }
    if (book->current_document().items.size() != linked_items + plain_items + 4) {
      state.SkipWithError("the page's object did not leave the document");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
  }
}

void BM_remove_page_with_linked_domains(benchmark::State& state) { time_remove_page(state, kOtherItems, 0); }
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_remove_page_with_linked_domains);

void BM_remove_page_without_linked_domains(benchmark::State& state) { time_remove_page(state, 0, kOtherItems); }
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_remove_page_without_linked_domains);

}  // namespace
}  // namespace kelvra::app
