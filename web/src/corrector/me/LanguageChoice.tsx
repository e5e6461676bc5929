// The language choice: one button per offered language, in its own name.
// Signed in, the account is told first, since its language is the one the
// window follows; a choice the account did not take changes nothing.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { currentLocale, localeNames, offeredLocales, storeLocale, type LocaleId } from '../../texts/locales';
import { Button } from '../../ui/button';
import type { Invoke } from '../../bridge';
import { answerOf } from '../account/refusals';

export interface LanguageChoiceProps {
  invoke: Invoke;
  signedIn: boolean;
  offered?: readonly LocaleId[];
  reload?(): void;
}

export function LanguageChoice({
  invoke,
  signedIn,
  offered = offeredLocales,
  reload = () => window.location.reload(),
}: LanguageChoiceProps) {
  const w = words.meWords;
  const [failed, setFailed] = useState<LocaleId | null>(null);
  const current = currentLocale();
  if (offered.length < 2) return null;

  const choose = async (locale: LocaleId) => {
    setFailed(null);
    if (locale === current) return;
    if (signedIn) {
      const answer = await answerOf(invoke('account_locale', { locale }));
      if (answer?.ok !== true) {
        setFailed(locale);
        return;
      }
    }
    storeLocale(locale);
    window.history.replaceState(null, '');
    reload();
  };

  return (
    <div className="cx-me-choice" role="group" aria-label={w.language}>
      <span>{w.language}</span>
      {offered.map((locale) => (
        <Button key={locale} variant={locale === current ? 'default' : 'outline'} size="sm" aria-pressed={locale === current} onClick={() => void choose(locale)}>
          {localeNames[locale]}
        </Button>
      ))}
      {failed !== null ? (
        <p className="cx-account-refusal" role="alert">
          {w.languageFailed}{' '}
          <Button variant="ghost" size="sm" onClick={() => void choose(failed)}>
            {w.tryAgain}
          </Button>
        </p>
      ) : null}
    </div>
  );
}
