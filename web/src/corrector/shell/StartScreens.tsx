// What shows before the pages can be shown: the store opening, or failing to.
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { ProductMark } from './icons';

export function OpeningScreen() {
  return (
    <section className="cx-screen cx-opening" aria-busy="true">
      <ProductMark size={40} />
      <p className="cx-opening-text">{words.shellWords.opening}</p>
    </section>
  );
}

export function OpenFailedScreen({ detail, retrying, onRetry }: { detail: string | null; retrying: boolean; onRetry(): void }) {
  const text = words.shellWords;
  return (
    <section className="cx-screen cx-open-failed" role="alert">
      <ProductMark size={40} />
      <h1 className="cx-title">{text.openFailed}</h1>
      {detail ? <p className="cx-open-failed-detail">{detail}</p> : null}
      <Button busy={retrying} onClick={onRetry}>
        {text.tryAgain}
      </Button>
    </section>
  );
}
