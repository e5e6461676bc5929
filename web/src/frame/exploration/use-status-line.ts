// The status line: a message that goes after a while, except the one that
// says storage is unavailable, which stays until a write succeeds again.
import { useCallback, useEffect, useState } from 'react';
import { appWords as words } from '../../texts/notebook-words';
import { STATUS_MS } from './investigation';

export function useStatusLine() {
  const [status, setStatus] = useState<string | null>(null);
  const [storageShown, setStorageShown] = useState(false);
  const showStatus = useCallback((text: string) => setStatus(text), []);
  const showStorage = useCallback(() => {
    setStorageShown(true);
    setStatus(words.storageUnavailable);
  }, []);
  useEffect(() => {
    if (!status || storageShown) return;
    const timer = setTimeout(() => setStatus(null), STATUS_MS);
    return () => clearTimeout(timer);
  }, [status, storageShown]);
  return { status, storageShown, showStatus, showStorage, storageWritten: () => setStorageShown(false) };
}
