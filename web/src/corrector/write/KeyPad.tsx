// The on-screen keys of the keyboard form: two sets ("123" and "x y z") and
// the row some practice exercises add on top of both.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { BACK_FACE, NEXT_FACE, type KeyPad as Pad, type KeySetName } from './keyboard';

function faceLabel(face: string): string | undefined {
  if (face === BACK_FACE) return words.writeWords.back;
  if (face === NEXT_FACE) return words.writeWords.next;
  return words.writeWords.keyNames[face];
}

interface KeyRowProps {
  faces: readonly string[];
  onFace: (face: string) => void;
  className?: string;
  label?: string;
}

export function KeyRow({ faces, onFace, className = '', label }: KeyRowProps) {
  return (
    <div className={`cx-key-row ${className}`} role={label ? 'group' : undefined} aria-label={label}>
      {faces.map((face, i) => (
        <button
          key={`${face}-${i}`}
          type="button"
          className={`cx-key${face === NEXT_FACE ? ' cx-key-next' : ''}${face === BACK_FACE ? ' cx-key-back' : ''}`}
          aria-label={faceLabel(face)}
          // Keys never take the focus, so the physical keys keep working.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onFace(face)}
        >
          {face}
        </button>
      ))}
    </div>
  );
}

export function KeyPad({ pad, onFace }: { pad: Pad; onFace: (face: string) => void }) {
  const [set, setSet] = useState<KeySetName>('numbers');
  const t = words.writeWords;
  return (
    <div className="cx-keypad" role="group" aria-label={t.keys}>
      <div className="cx-key-sets" role="tablist">
        {(['numbers', 'letters'] as const).map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={set === name}
            className="cx-key-set"
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => setSet(name)}
          >
            {name === 'numbers' ? t.numbers : t.letters}
          </button>
        ))}
      </div>
      {pad.extra && <KeyRow faces={pad.extra} onFace={onFace} className="cx-key-extra" />}
      <div className={`cx-keys cx-keys-${set}`}>
        {pad[set].map((faces, i) => (
          <KeyRow key={i} faces={faces} onFace={onFace} />
        ))}
      </div>
    </div>
  );
}
