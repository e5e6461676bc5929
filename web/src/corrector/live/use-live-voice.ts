// Her voice: the queue that fetches each part of her answer and plays it,
// and whether she is speaking. The turn being spoken names what is fetched.
import { useRef, useState, type MutableRefObject } from 'react';
import type { Invoke } from '../../bridge/command-map';
import { readVoice } from '../../storage/disk';
import { record } from './turns';
import { VoiceQueue, browserVoicePlayer, type VoicePlayer } from './voice-queue';

export function useLiveVoice(givenPlayer: VoicePlayer | undefined, invoke: Invoke, alive: MutableRefObject<boolean>) {
  const [speaking, setSpeaking] = useState(false);
  const [player] = useState(() => givenPlayer ?? browserVoicePlayer());
  const speakingTurn = useRef<{ session: string; turn: string } | null>(null);
  const [voice] = useState(
    () =>
      new VoiceQueue({
        player,
        onSpeaking: (on) => alive.current && setSpeaking(on),
        fetchPart: async (part) => {
          const speaking = speakingTurn.current;
          if (speaking === null) return null;
          const answer = record(await invoke('account_live_voice', { ...speaking, part, voice: readVoice() }));
          if (answer.ok !== true || typeof answer.audio !== 'string' || answer.audio === '') return null;
          return { audio: answer.audio, kind: typeof answer.kind === 'string' && answer.kind !== '' ? answer.kind : 'audio/mpeg' };
        },
      }),
  );
  return { speaking, voice, speakingTurn };
}
