// A fake service that answers every call with `respond` and keeps the calls,
// so that a test can ask what the window sent.
export interface RecordedCall {
  name: string;
  args: Record<string, unknown>;
}

export function recordingService(
  respond: (name: string, args: Record<string, unknown>) => unknown,
  calls: RecordedCall[] = [],
) {
  return {
    invoke: async (name: string, given: object = {}) => {
      const args = given as Record<string, unknown>;
      calls.push({ name, args });
      return respond(name, args);
    },
    // The arguments of every call of `name`, in order.
    calls: (name: string) => calls.filter((call) => call.name === name).map((call) => call.args),
    names: () => calls.map((call) => call.name),
  };
}
