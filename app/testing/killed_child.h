#pragma once

// A child process for tests that kill work at random moments with SIGKILL:
// it runs a body that never returns and reports its progress through a
// pipe, which the parent reads.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace kelvra::app::testing {

// A generous bound for a child to open its store and say so, even on a
// loaded machine under the sanitizers.
inline constexpr int kFirstReportTimeoutMs = 60000;

// A child forked from a test process that has other threads running may
// inherit a lock one of them held (the sanitizers' allocator, say) and hang
// before it does anything; such a child is killed and forked again, this
// many times in all.
inline constexpr int kForkAttempts = 3;

// Forks a child that runs `body` (which never returns) with the write end
// of a new pipe; the parent keeps the read end in `reports`. Answers the
// child's pid once it has reported (or ended), negative when there is none.
// The first report stays in the pipe for the caller to read.
template <typename Body>
pid_t fork_reporting_child(int& reports, Body body) {
  for (int attempt = 1; attempt <= kForkAttempts; ++attempt) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_fds[0]);
      body(pipe_fds[1]);
    }
    close(pipe_fds[1]);
    if (child < 0) {
      close(pipe_fds[0]);
      return -1;
    }
    pollfd ready{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, kFirstReportTimeoutMs) == 1 || attempt == kForkAttempts) {
      reports = pipe_fds[0];
      return child;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipe_fds[0]);
  }
  return -1;
}

inline bool first_report_came(int reports) {
  pollfd ready{.fd = reports, .events = POLLIN, .revents = 0};
  return poll(&ready, 1, kFirstReportTimeoutMs) == 1;
}

// Waits for the child's first report, kills it `delay` later (never, when
// none) and reaps it; a child that ended by itself must have exited with 0.
// Answers how long it ran after its first report. The pipe stays open for
// what the child reported later.
inline std::chrono::microseconds kill_after_first_report(pid_t child, int reports,
                                                         std::optional<std::chrono::microseconds> delay) {
  char said = 0;
  const bool reported = first_report_came(reports);
  EXPECT_TRUE(reported) << "the child never reported";
  // A child that never reported is not waited for: it is stopped.
  if (!reported) kill(child, SIGKILL);
  if (reported) {
    EXPECT_EQ(read(reports, &said, 1), 1);
  }
  const auto started = std::chrono::steady_clock::now();
  if (delay) {
    std::this_thread::sleep_for(*delay);
    kill(child, SIGKILL);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0) << "the child failed with " << WEXITSTATUS(status);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
}

// What one run of a reporting child came to: whether its second report was
// `done`, and how long it ran after its first.
struct ReportingChildRun {
  bool done = false;
  std::chrono::microseconds took{0};
};

// Forks a child that runs `body` (as fork_reporting_child), kills it
// `delay` after its first report (never, when none) and reads its second.
template <typename Body>
ReportingChildRun run_reporting_child(Body body, std::optional<std::chrono::microseconds> delay, char done) {
  int reports = -1;
  const pid_t child = fork_reporting_child(reports, std::move(body));
  EXPECT_GE(child, 0);
  ReportingChildRun run;
  if (child < 0) return run;
  run.took = kill_after_first_report(child, reports, delay);
  char said = 0;
  run.done = read(reports, &said, 1) == 1 && said == done;
  close(reports);
  return run;
}

}  // namespace kelvra::app::testing
