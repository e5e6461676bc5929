// The scenes' chosen voice, read again when another window changes it.
import { useEffect, useState } from 'react';
import { readVoice } from '../../storage/disk';

export function useChosenVoice() {
  const [voice, setVoice] = useState(readVoice);
  useEffect(() => {
    const changed = () => setVoice(readVoice());
    window.addEventListener('storage', changed);
    return () => window.removeEventListener('storage', changed);
  }, []);
  return voice;
}
