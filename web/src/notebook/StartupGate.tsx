// Holds the notebook interface back until the notebook store is open, and
// says where the notebooks are when it cannot be opened.
import { useEffect, useState, type ReactNode } from 'react';
import { invokeCommand, listenCloseRequested, type StartupStatus } from '../bridge';
import { errorText } from '../texts/errors';
import { startupGateWords as words } from '../texts/notebook-words';
import { useColorMode } from '../storage/use-color-mode';
import { Button } from '../ui/button';
import './startup-gate.css';

export { errorText };

// The gate's state: the program's start-up status, or, before its first
// answer, still opening.
type StartupState = StartupStatus;

export function startupFailure(failure: unknown): StartupState {
  return { status: 'blocked', error: { code: 'startup_unavailable', message: errorText(failure) } };
}

function asState(answer: StartupStatus | null): StartupState {
  return answer ?? { status: 'opening' };
}

export default function StartupGate({ children }: { children?: ReactNode }) {
  useColorMode();
  const [state, setState] = useState<StartupState>({ status: 'opening' });
  const [retrying, setRetrying] = useState(false);
  const [note, setNote] = useState<string | null>(null);

  useEffect(() => {
    let mounted = true;
    invokeCommand('startup_status').then(
      (answer) => mounted && setState(asState(answer)),
      (failure) => mounted && setState(startupFailure(failure)),
    );
    return () => {
      mounted = false;
    };
  }, []);

  const ready = state.status === 'ready';

  // Until the interface is shown, a held close is answered here.
  useEffect(() => {
    if (ready) return;
    let stop: (() => void) | null = null;
    let live = true;
    void listenCloseRequested(() => {
      void invokeCommand('finish_close').catch(() => {});
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, [ready]);

  if (ready) return <>{children}</>;

  const blocked = state.status === 'blocked';
  const storePath = state.storePath ?? null;

  const retry = async () => {
    setRetrying(true);
    setNote(null);
    try {
      setState(asState(await invokeCommand('retry_open_store')));
    } catch (failure) {
      setNote(errorText(failure));
    } finally {
      setRetrying(false);
    }
  };

  const copy = async () => {
    if (!storePath) return;
    try {
      await navigator.clipboard.writeText(storePath);
      setNote(words.locationCopied);
    } catch {
      setNote(words.selectCopyLocationAbove);
    }
  };

  return (
    <main className="nb-startup app">
      <p className="nb-eyebrow">{words.notebooks}</p>
      <h1>{state.status === 'opening' ? words.openingDesk : words.letSReopenDesk}</h1>
      {state.error?.message ? (
        <p role="alert" className="nb-startup-error">
          {state.error.message}
        </p>
      ) : null}
      {storePath ? (
        <div className="nb-startup-location">
          <p className="nb-eyebrow">{words.notebookLocation}</p>
          <code>{storePath}</code>
        </div>
      ) : null}
      {blocked ? (
        <>
          <p>{words.notebooksStayLocationRetry}</p>
          <div className="nb-startup-actions">
            <Button busy={retrying} onClick={() => void retry()}>
              {retrying ? words.opening : words.retryOpening}
            </Button>
            {storePath ? (
              <Button variant="outline" onClick={() => void copy()}>
                {words.copyLocation}
              </Button>
            ) : null}
            <Button variant="ghost" onClick={() => void invokeCommand('finish_close').catch((failure) => setNote(errorText(failure)))}>
              {words.quit}
            </Button>
          </div>
          {note ? (
            <p role="status" className="nb-startup-note">
              {note}
            </p>
          ) : null}
        </>
      ) : null}
    </main>
  );
}
