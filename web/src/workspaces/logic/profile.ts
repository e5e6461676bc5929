// The logic profile's rules, asked for once per controller with
// `logic_definitions`: the profile is one constant document, so a workspace
// with no proof yet (a formula's, a guide's) still knows every rule and its
// name. Only an answer is kept: after a failed call (the service busy) the
// next workspace asks again instead of going without rules for good.
import { useEffect, useState } from 'react';
import type { NotebookController } from '../../notebook/controller/controller';
import { readRules, type RuleDefinition } from './model';

const asked = new WeakMap<NotebookController, Promise<RuleDefinition[]>>();

export function profileRulesOf(controller: NotebookController): Promise<RuleDefinition[]> {
  let rules = asked.get(controller);
  if (!rules) {
    const asking: Promise<RuleDefinition[]> = controller.call('logic_definitions', {}).then(readRules, () => {
      if (asked.get(controller) === asking) asked.delete(controller);
      return [];
    });
    rules = asking;
    asked.set(controller, rules);
  }
  return rules;
}

export function useProfileRules(controller: NotebookController): readonly RuleDefinition[] {
  const [rules, setRules] = useState<readonly RuleDefinition[]>([]);
  useEffect(() => {
    let alive = true;
    void profileRulesOf(controller).then((read) => alive && setRules(read));
    return () => {
      alive = false;
    };
  }, [controller]);
  return rules;
}
