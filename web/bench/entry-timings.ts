// The median and 95th percentile of the times a timing entry takes, in
// milliseconds, as node-timings.mjs prints them.
export interface Percentiles {
  median: number;
  p95: number;
}

export function percentiles(times: number[]): Percentiles {
  const sorted = [...times].sort((x, y) => x - y);
  return { median: sorted[Math.floor(sorted.length / 2)], p95: sorted[Math.floor(sorted.length * 0.95)] };
}

// `run` timed `rounds` times, each round told its number.
export function timings(run: (round: number) => void, rounds: number): Percentiles {
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    run(round);
    times.push(performance.now() - start);
  }
  return percentiles(times);
}
