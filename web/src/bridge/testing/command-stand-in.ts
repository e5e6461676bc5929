// A test's stand-in for the back end, seen by the code under test as the
// typed invoke: the same function, called as it was given. It answers any
// name with whatever the test scripts, so the answers' shapes are the test's
// to keep right.
import type { Invoke } from '../command-map';

export function commandStandIn(answer: (name: string, args: Record<string, unknown>) => Promise<unknown>): Invoke {
  return answer as unknown as Invoke;
}
