// Me's settings: help for learning, the appearance, the voice and the
// language. Each choice is a synced value, so it follows the account.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { KEYS, readVoice, useAppearance, writeLocalValue, type Appearance } from '../../storage/disk';
import { Button } from '../../ui/button';
import { useShell } from '../shell';
import { LanguageChoice } from './LanguageChoice';

interface ChoiceProps<T extends string> {
  label: string;
  value: T;
  options: ReadonlyArray<readonly [T, string]>;
  onChoose(value: T): void;
}

function Choice<T extends string>({ label, value, options, onChoose }: ChoiceProps<T>) {
  return (
    <div className="cx-me-choice" role="group" aria-label={label}>
      <span>{label}</span>
      {options.map(([option, text]) => (
        <Button key={option} variant={option === value ? 'default' : 'outline'} size="sm" aria-pressed={option === value} onClick={() => onChoose(option)}>
          {text}
        </Button>
      ))}
    </div>
  );
}

export function SettingsSection() {
  const { learningHelp, setLearningHelp, invoke, account } = useShell();
  const w = words.meWords;
  const [appearance, setAppearance] = useAppearance();
  const [voice, setVoice] = useState(readVoice);
  return (
    <section className="cx-card cx-me-settings" aria-label={w.settings}>
      <label className="cx-me-choice">
        <input type="checkbox" checked={learningHelp} onChange={(event) => setLearningHelp(event.target.checked)} />
        <span>
          {w.learningHelp}
          <span className="cx-me-seen"> · {w.learningHelpHint}</span>
        </span>
      </label>
      <Choice<Appearance>
        label={w.appearance}
        value={appearance}
        options={[
          ['light', w.light],
          ['dark', w.dark],
          ['system', w.likeThe(words.deviceWords.device)],
        ]}
        onChoose={setAppearance}
      />
      <Choice
        label={w.voice}
        value={voice}
        options={[
          ['eve', w.female],
          ['rex', w.male],
        ]}
        onChoose={(next) => {
          writeLocalValue(KEYS.voice, next);
          setVoice(next);
        }}
      />
      <LanguageChoice invoke={invoke} signedIn={account.signedIn} />
    </section>
  );
}
