// jemalloc reads its options from this symbol as it starts. Memory freed by
// the program goes back to the system from jemalloc's own background
// thread: otherwise whichever thread allocates next pays for the purge (the
// madvise calls and the shootdowns of other threads' address translations
// that follow), and that is the marker's lane in the middle of a run.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true";
}
