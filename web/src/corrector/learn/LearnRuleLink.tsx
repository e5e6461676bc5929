// "Learn this rule": opens the topic at the rule that teaches a slip.
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import type { RulePlace } from './paths';

export function LearnRuleLink({ lesson, className = '' }: { lesson: RulePlace; className?: string }) {
  const shell = useShell();
  return (
    <button
      type="button"
      className={`cx-link ${className}`.trim()}
      data-learn-rule={lesson.rule.id}
      onClick={() => shell.go_to({ screen: 'theme', theme: lesson.topic.id, lesson: lesson.rule.id })}
    >
      {words.linesWords.learnRule}
    </button>
  );
}
