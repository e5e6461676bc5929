// Speaking a question: the microphone records one utterance, the service
// writes down what was said, and the words go into the question's field for
// the student to correct before asking.
import { useEffect, useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { Invoke } from '../../bridge';
import { base64Of, canRecord, startRecording, type Recording, type RecorderEvents } from './recorder';
import { questionRefusal } from './refusals';
import { answerOf } from '../account/refusals';

type Hearing = 'idle' | 'listening' | 'writing' | 'heard' | 'nothing' | 'refused' | 'unavailable';

export interface SpeakButtonProps {
  invoke: Invoke;
  onSaid(text: string): void;
  // True while the tutor's own voice plays (live sessions).
  ownVoicePlaying?(): boolean;
  // The platform's recorder; a test hands in its own.
  record?: (events: RecorderEvents) => Promise<Recording>;
  recordable?: boolean;
}

export function SpeakButton({ invoke, onSaid, ownVoicePlaying, record = startRecording, recordable = canRecord() }: SpeakButtonProps) {
  const w = words.questionPanelWords;
  const [hearing, setHearing] = useState<Hearing>(recordable ? 'idle' : 'unavailable');
  const [refusal, setRefusal] = useState<string | null>(null);
  const recording = useRef<Recording | null>(null);
  useEffect(() => () => recording.current?.cancel(), []);

  const heard = async (audio: Blob, kind: string) => {
    recording.current = null;
    setHearing('writing');
    const answer = (await answerOf(base64Of(audio).then((base64) => invoke('account_heard', { audio: base64, kind })))) ?? { ok: false, refused: 'offline' };
    const fields = answer;
    if (fields.ok === true) {
      const said = typeof fields.said === 'string' ? fields.said.trim() : '';
      if (said !== '') onSaid(said);
      setHearing(said !== '' ? 'heard' : 'nothing');
      return;
    }
    setRefusal(questionRefusal(fields.refused));
    setHearing('refused');
  };

  const start = async () => {
    setRefusal(null);
    try {
      recording.current = await record({ onUtterance: (audio, kind) => void heard(audio, kind), ownVoicePlaying });
      setHearing('listening');
    } catch {
      setHearing('unavailable');
    }
  };

  const stop = () => {
    const kept = recording.current?.finish() ?? false;
    recording.current = null;
    if (!kept) setHearing('nothing');
  };

  if (hearing === 'unavailable') return <p className="cx-qp-hearing">{w.noMicrophone}</p>;
  const listening = hearing === 'listening';
  const status =
    hearing === 'listening'
      ? w.listening
      : hearing === 'writing'
        ? w.writing
        : hearing === 'heard'
          ? w.heard
          : hearing === 'nothing'
            ? w.nothingHeard
            : hearing === 'refused'
              ? refusal
              : null;
  return (
    <div className="cx-qp-speak">
      <Button
        variant="outline"
        size="sm"
        aria-pressed={listening}
        busy={hearing === 'writing'}
        onClick={() => (listening ? stop() : void start())}
      >
        {listening ? w.stop : w.speak}
      </Button>
      {status !== null ? (
        <p className="cx-qp-hearing" role="status">
          {status}
        </p>
      ) : null}
    </div>
  );
}
