// Writing a sheet's line by hand: one strip, read when the pen has rested,
// the line read joined to the sheet and the strip cleared. A reading that
// fails leaves the ink, to be written again or erased.
import { useEffect, useRef, useState } from 'react';
import { useShell } from '../shell';
import words from '../../texts/corrector-words';
import { HandSurface } from '../write/hand/HandSurface';
import { readingStrokes, type DrawnStroke } from '../write/hand/ink-record';
import { penStyle, rememberedPen } from '../write/hand/pen';
import { READ_DELAY_MS, readHandAnswer, readHandArgs } from '../write/hand/reading-pass';
import '../write/hand/hand.css';

export const SHEET_HAND_WIDTH = 400;
export const SHEET_HAND_HEIGHT = 120;

export function SheetHand({ above, onLine }: { above: string | null; onLine(line: string): void }) {
  const { invoke } = useShell();
  const [strokes, setStrokes] = useState<DrawnStroke[]>([]);
  const [penSeen, setPenSeen] = useState(false);
  const [pen] = useState(() => penStyle(rememberedPen()));
  const wait = useRef<ReturnType<typeof setTimeout> | null>(null);
  const sent = useRef(0);

  useEffect(() => () => {
    if (wait.current !== null) clearTimeout(wait.current);
  }, []);

  const readLater = (now: DrawnStroke[]) => {
    if (wait.current !== null) clearTimeout(wait.current);
    if (now.length === 0) return;
    wait.current = setTimeout(() => {
      const pass = (sent.current += 1);
      void invoke('read_hand', readHandArgs(readingStrokes(now), above))
        .then((answer) => {
          const reading = readHandAnswer(answer);
          // A newer stroke makes this reading void.
          if (pass !== sent.current || reading === null || reading.text.trim() === '') return;
          onLine(reading.text.trim());
          setStrokes([]);
        })
        .catch(() => undefined);
    }, READ_DELAY_MS);
  };

  return (
    <div className="sh-hand" data-sheet-hand="">
      <HandSurface
        width={SHEET_HAND_WIDTH}
        height={SHEET_HAND_HEIGHT}
        strokes={strokes}
        pen={pen}
        tool="pen"
        penSeen={penSeen}
        label={words.sheetWords.writeALine}
        onPenSeen={() => setPenSeen(true)}
        onStrokeStart={() => {
          sent.current += 1;
          if (wait.current !== null) clearTimeout(wait.current);
        }}
        onStrokeEnd={(stroke) => {
          const now = [...strokes, stroke];
          setStrokes(now);
          readLater(now);
        }}
        onErase={(hit) => {
          const now = strokes.filter((stroke) => !hit.includes(stroke));
          setStrokes(now);
          readLater(now);
        }}
      />
    </div>
  );
}
