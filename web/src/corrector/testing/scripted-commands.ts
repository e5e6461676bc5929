// A scripted stand-in for the back end: each command answers from its own
// queue of replies (the last one repeats), and every call is recorded so a
// test can say what was sent and in which order.
import type { Invoke } from '../shell';

export type Reply = unknown | ((args: Record<string, unknown>) => unknown | Promise<unknown>);

// A failure as the bridge reports it.
export class CommandFailure extends Error {
  constructor(
    readonly code: string,
    message = code,
    readonly until?: string,
  ) {
    super(message);
  }
}

export interface ScriptedCommands {
  invoke: Invoke;
  calls: Array<{ name: string; args: Record<string, unknown> }>;
  callsOf(name: string): Array<Record<string, unknown>>;
  // Adds replies to a command's queue.
  answer(name: string, ...replies: Reply[]): void;
  // The next call of the command fails with the code.
  fail(name: string, code: string, until?: string): void;
}

export function scriptedCommands(script: Record<string, Reply | Reply[]> = {}): ScriptedCommands {
  const queues = new Map<string, Reply[]>();
  const calls: ScriptedCommands['calls'] = [];
  const answer = (name: string, ...replies: Reply[]) => {
    queues.set(name, [...(queues.get(name) ?? []), ...replies]);
  };
  for (const [name, replies] of Object.entries(script)) answer(name, ...(Array.isArray(replies) ? replies : [replies]));
  const invoke: Invoke = async (name, args = {}) => {
    const sent = args as Record<string, unknown>;
    calls.push({ name, args: sent });
    const queue = queues.get(name);
    if (!queue || queue.length === 0) throw new CommandFailure('not_found', `Command ${name} not found`);
    const reply = queue.length > 1 ? queue.shift() : queue[0];
    const value = typeof reply === 'function' ? await (reply as (a: Record<string, unknown>) => unknown)(sent) : reply;
    if (value instanceof CommandFailure) throw value;
    return value;
  };
  return {
    invoke,
    calls,
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args),
    answer,
    fail: (name, code, until) => {
      const rest = queues.get(name) ?? [];
      queues.set(name, [new CommandFailure(code, code, until), ...rest]);
    },
  };
}
