import { describe, expect, it } from 'vitest';
import type { NotebookController } from '../../notebook/controller/controller';
import { profileRulesOf } from './profile';

const PROFILE = { id: 'logic-classical-v1', rules: [{ id: 'premise', label: 'Premise' }] };

// A controller whose `logic_definitions` answers from a queue, failing on an Error.
function controllerAnswering(...answers: unknown[]) {
  let calls = 0;
  const controller = {
    call: async (name: string) => {
      expect(name).toBe('logic_definitions');
      const answer = answers[Math.min(calls++, answers.length - 1)];
      if (answer instanceof Error) throw answer;
      return answer;
    },
  } as unknown as NotebookController;
  return { controller, calls: () => calls };
}

describe('the logic profile', () => {
  it('asks again after a failed call, then keeps the answer', async () => {
    const { controller, calls } = controllerAnswering(new Error('busy'), PROFILE);
    // Both askers of the failed call share it.
    const [first, second] = await Promise.all([profileRulesOf(controller), profileRulesOf(controller)]);
    expect([first, second, calls()]).toEqual([[], [], 1]);
    expect((await profileRulesOf(controller)).map((rule) => rule.label)).toEqual(['Premise']);
    await profileRulesOf(controller);
    expect(calls()).toBe(2);
  });
});
