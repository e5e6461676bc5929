// The keeping screen: shown over everything while a chosen photograph is
// prepared and stored, and when storing it failed.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useShell } from '../shell';
import '../home/home.css';

export function KeepingScreen() {
  const shell = useShell();
  const [retrying, setRetrying] = useState(false);
  const keeping = shell.keeping;
  const home = words.homeWords;
  if (keeping === null) return null;
  const preview = keeping.url !== '' ? <img className="cx-keep-preview" src={keeping.url} alt="" /> : null;

  if (keeping.error === null) {
    const percent = Math.round(Math.min(1, Math.max(0, keeping.progress)) * 100);
    return (
      <section className="cx-screen cx-keeping" aria-busy="true">
        <p className="cx-eyebrow">{home.saving}</p>
        <h1 className="cx-title">{home.savingPhotograph}</h1>
        {preview}
        <div
          className="cx-progress"
          role="progressbar"
          aria-label={home.savingPhotograph}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
        >
          <span className="cx-progress-bar" style={{ width: `${percent}%` }} />
        </div>
      </section>
    );
  }

  // The refused photograph is worded by its code; any other failure alike.
  const reason = words.keepError(keeping.error === 'image' ? { code: 'image_invalid' } : null);
  const retry = keeping.retry;
  return (
    <section className="cx-screen cx-keeping cx-keeping-failed">
      <button type="button" className="cx-back" aria-label={home.back} onClick={shell.clearKeeping}>
        <span aria-hidden="true">←</span>
      </button>
      <h1 className="cx-title">{home.notSaved}</h1>
      {preview}
      <p className="cx-keep-error" role="alert">
        {reason}
      </p>
      {retry !== null ? (
        <Button
          busy={retrying}
          onClick={() => {
            setRetrying(true);
            void retry().finally(() => setRetrying(false));
          }}
        >
          {home.tryAgain}
        </Button>
      ) : (
        <Button variant="secondary" onClick={shell.clearKeeping}>
          {home.back}
        </Button>
      )}
    </section>
  );
}
