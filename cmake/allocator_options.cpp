// jemalloc reads its options from this symbol as it starts. Memory freed by
// the program goes back to the system from jemalloc's own background
// thread: otherwise whichever thread allocates next pays for the purge (the
// madvise calls and the shootdowns of other threads' address translations
// that follow), and that is the marker's lane in the middle of a run.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true";
}

// GnuTLS, loaded for the HTTPS client, gives GMP an allocator of its own as
// the library loads: every block GMP frees is wiped first. The exact engines
// create and drop tens of thousands of rationals in one marking run, and the
// wipe took about a twentieth of its time. GMP's own allocator takes its
// place again once the libraries have loaded; both allocate with malloc, so
// a block allocated before the switch is freed correctly after it.
#include <gmp.h>

namespace {
const bool gmp_allocator_restored = [] {
  mp_set_memory_functions(nullptr, nullptr, nullptr);
  return true;
}();
}  // namespace
