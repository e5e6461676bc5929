// A read of the service kept by its key: a newer key replaces an older read,
// and only the answer for the newest key is taken.
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../texts/errors';

export interface LatestRead<T> {
  key: string;
  value: T | null;
  failure: string | null;
}

// Null while the read runs, and when there is nothing to read (no key).
export function useLatestRead<T>(key: string | null, read: () => Promise<T>): LatestRead<T> | null {
  const [state, setState] = useState<LatestRead<T> | null>(null);
  const latest = useRef(key);
  latest.current = key;
  const reader = useRef(read);
  reader.current = read;
  useEffect(() => {
    if (key === null) return;
    reader.current().then(
      (value) => {
        if (latest.current === key) setState({ key, value, failure: null });
      },
      (refusal) => {
        if (latest.current === key) setState({ key, value: null, failure: errorText(refusal) });
      },
    );
  }, [key]);
  return key !== null && state?.key === key ? state : null;
}
