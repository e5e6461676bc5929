#pragma once

// A child process for tests that kill work at random moments with SIGKILL:
// it runs a body that never returns and reports its progress through a
// pipe, which the parent reads.

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

namespace kelvra::app::testing {

// A generous bound for a child to open its store and say so, even on a
// loaded machine under the sanitizers.
inline constexpr int kFirstReportTimeoutMs = 60000;

// Forks a child that runs `body` (which never returns) with the write end
// of a new pipe; the parent keeps the read end in `reports`. Answers the
// child's pid, negative when there is none.
template <typename Body>
pid_t fork_reporting_child(int& reports, Body body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    body(pipe_fds[1]);
  }
  close(pipe_fds[1]);
  reports = pipe_fds[0];
  return child;
}

inline bool first_report_came(int reports) {
  pollfd ready{.fd = reports, .events = POLLIN, .revents = 0};
  return poll(&ready, 1, kFirstReportTimeoutMs) == 1;
}

}  // namespace kelvra::app::testing
