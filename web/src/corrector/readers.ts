// Whether the outside readers can be reached from this program: it reads
// `provider_status` from its settings once at start, so one answer serves
// the whole page. A road whose reader has no keys says so before the student
// spends work on it (where the keys go is the README's and the notebook's
// settings' to say, not a student's screen).
import { useEffect, useState } from 'react';
import { isRecord } from '../notebook/service-values';
import { useShell, type Invoke } from './shell';
import { askedPastCarryQuestion } from './carry-question';

export interface ReaderKeys {
  // Photographed pages are read (the keys are set, or an account reads them).
  photograph: boolean;
  // Lines written by hand are read. They take the photograph's road (the
  // page reader's keys, or the account's service), not the notebook's ink
  // recognition.
  handwriting: boolean;
}

export function readerKeysOf(answer: unknown): ReaderKeys | null {
  if (!isRecord(answer)) return null;
  return {
    photograph: answer.imageRecognitionAvailable === true,
    handwriting: answer.imageRecognitionAvailable === true,
  };
}

// The sentences of a photograph no road can read. Signed in, the account's
// service reads the photographs (the program relays the reading there, and
// `provider_status` is that service's answer), so the sentences name it;
// otherwise they name this device.
export function photographReaderMissing(
  unread: { key(device: string): readonly string[]; serviceKey: readonly string[] },
  device: string,
  signedIn: boolean,
): readonly string[] {
  return signedIn ? unread.serviceKey : unread.key(device);
}

const asked = new WeakMap<Invoke, Promise<ReaderKeys | null>>();

// The readers' keys as the program says them, asked once for every screen;
// null when it could not say.
export function readerKeys(invoke: Invoke): Promise<ReaderKeys | null> {
  let answer = asked.get(invoke);
  if (!answer) {
    answer = askedPastCarryQuestion(() => invoke('provider_status')).then(readerKeysOf, () => null);
    asked.set(invoke, answer);
  }
  return answer;
}

// The readers' keys, null until known and when the program could not say.
export function useReaderKeys(): ReaderKeys | null {
  const { invoke } = useShell();
  const [keys, setKeys] = useState<ReaderKeys | null>(null);
  useEffect(() => {
    const answer = readerKeys(invoke);
    let alive = true;
    void answer.then((read) => alive && setKeys(read));
    return () => {
      alive = false;
    };
  }, [invoke]);
  return keys;
}
