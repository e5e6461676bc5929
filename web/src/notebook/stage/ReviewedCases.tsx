// The cases of a guide that change the notebook only from their review: each
// case with what it proposes, and a dialog that shows its whole review and
// applies it once that review is on the screen. Cases bound to a captured
// version that the notebook has left are kept for comparison only.
import { useState, type ReactNode } from 'react';
import { Dialog } from '../../frame/Dialog';
import { errorText } from '../../texts/errors';
import { guideWords } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { CURRENT_CASE, type GuideCase } from './guide';

export interface ReviewedCasesProps {
  cases: GuideCase[];
  className: string;
  // The notebook still holds what the guide captured.
  current: boolean;
  saving: boolean;
  texts: { review: string; description: string; apply: string; earlier: string };
  proposal: (entry: GuideCase) => ReactNode;
  // The review in the dialog; `onShown` runs once it is on the screen.
  review: (entry: GuideCase, onShown: () => void) => ReactNode;
  onApply: (entry: GuideCase) => Promise<unknown>;
}

export function ReviewedCases({ cases, className, current, saving, texts, proposal, review, onApply }: ReviewedCasesProps) {
  const [reviewed, setReviewed] = useState<GuideCase | null>(null);
  const [shown, setShown] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const open = (entry: GuideCase | null) => {
    setShown(null);
    setReviewed(entry);
  };

  const apply = async (entry: GuideCase) => {
    open(null);
    setBusy(true);
    setFailure(null);
    try {
      await onApply(entry);
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <section className={className} aria-label={guideWords.guideCases}>
        <ul className="guide-case-list">
          {cases.map((entry) => (
            <li key={entry.id} className="guide-case" data-case-id={entry.id}>
              <p className="guide-card-label">{entry.label}</p>
              {proposal(entry)}
              {entry.diagnostic ? <p className="guide-diagnostic">{errorText(entry.diagnostic)}</p> : null}
              {entry.id !== CURRENT_CASE ? (
                <Button size="sm" variant="outline" busy={busy || saving} disabled={!current || entry.diagnostic !== null} onClick={() => open(entry)}>
                  {texts.review}
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
        {!current ? <p className="muted">{texts.earlier}</p> : null}
        {failure ? (
          <p className="guide-error" role="alert">
            {failure}
          </p>
        ) : null}
      </section>
      <Dialog
        open={reviewed !== null}
        onOpenChange={(next) => (next ? null : open(null))}
        title={texts.review}
        description={texts.description}
        footer={
          <Button busy={busy} disabled={!current || reviewed === null || shown !== reviewed.id} onClick={() => (reviewed ? void apply(reviewed) : undefined)}>
            {texts.apply}
          </Button>
        }
      >
        {reviewed ? review(reviewed, () => setShown(reviewed.id)) : null}
      </Dialog>
    </>
  );
}
