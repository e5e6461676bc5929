// The question carrying asks when an account is entered on a device that
// has pages of its own (keep them in the account, or not) is open from its
// "ask" until it is answered. The service refuses most commands meanwhile
// ("carry_ask"); what the window asked then is asked again once the
// question is answered, and the refusal shows nothing.
import { codeOf } from '../notebook/controller/mutation-queue';

let open = false;
const waiting = new Set<() => void>();

// Told by the line that shows the question, whenever it opens or closes.
export function carryQuestionShown(shown: boolean): void {
  const answered = open && !shown;
  open = shown;
  if (!answered) return;
  const resolved = [...waiting];
  waiting.clear();
  for (const resolve of resolved) resolve();
}

// Answers `ask()`, asked again after the question is answered when the
// service refused it for the question; any other failure is passed on.
export async function askedPastCarryQuestion<T>(ask: () => Promise<T>): Promise<T> {
  for (;;) {
    try {
      return await ask();
    } catch (failure) {
      if (codeOf(failure) !== 'carry_ask') throw failure;
      // The refusal may come before the question is shown: the next answer
      // to it is waited for either way.
      await new Promise<void>((resolve) => waiting.add(resolve));
    }
  }
}
