// A two-pan balance telling one step: the pans hold the value of each side
// of a line for the solution x, and the beam tilts towards the heavier one.
import { useEffect, useState } from 'react';
import { MarkedTextView } from '../../math/MathText';
import type { NotationRow } from '../../notation';
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import { BALANCE_HEIGHT, BALANCE_WIDTH, balancePhases, beamAngle, phaseMs, readWeighing, type Weighing } from './balance';
import { bookWorkOrNull } from './book-work';
import { toEngine, type Broken, type Move } from './sheet-model';

export interface BalanceProps {
  lines: readonly string[];
  // The line weighed, and the one it follows.
  at: number;
  above?: number;
  move: Move | null;
  broken: Broken | null;
  shownRow: NotationRow;
}

export function Balance({ lines, at, above = Math.max(0, at - 1), move, broken, shownRow }: BalanceProps) {
  const { invoke } = useShell();
  const w = words.sheetWords;
  const [weighing, setWeighing] = useState<Weighing | null | 'pending'>('pending');
  const [phase, setPhase] = useState(0);
  const first = toEngine(lines[0] ?? '', shownRow);
  const pair = [toEngine(lines[above] ?? '', shownRow), toEngine(lines[at] ?? '', shownRow)];
  const key = JSON.stringify([first, pair]);

  useEffect(() => {
    let live = true;
    setWeighing('pending');
    setPhase(0);
    const [one, two] = JSON.parse(key) as [string, string[]];
    void bookWorkOrNull(invoke, 'weigh', { first: one, lines: two }).then((answer) => {
      if (live) setWeighing(readWeighing(answer));
    });
    return () => {
      live = false;
    };
  }, [invoke, key]);

  const phases = weighing !== null && weighing !== 'pending' ? balancePhases(weighing, move, broken) : [];
  useEffect(() => {
    if (phases.length === 0 || phase >= phases.length - 1) return undefined;
    const timer = setTimeout(() => setPhase((now) => now + 1), phaseMs(phase));
    return () => clearTimeout(timer);
  }, [phase, phases.length]);

  // A failed weighing shows nothing.
  if (weighing === null) return null;
  if (weighing === 'pending') {
    return (
      <div className="sh-balance" data-balance="pending">
        {w.weighing}
      </div>
    );
  }
  const shown = phases[phase];
  const line = weighing.lines[shown.line];
  const angle = beamAngle(line);
  const mid = BALANCE_WIDTH / 2;
  return (
    <figure className="sh-balance" data-balance={phase} data-tilt={angle}>
      <svg width={BALANCE_WIDTH} height={BALANCE_HEIGHT} viewBox={`0 0 ${BALANCE_WIDTH} ${BALANCE_HEIGHT}`} role="img" aria-label={w.balanceLabel}>
        <polygon points={`${mid - 20},140 ${mid + 20},140 ${mid},40`} className="sh-balance-stand" />
        <g transform={`rotate(${angle} ${mid} 40)`} style={{ transition: 'transform 0.6s' }}>
          <line x1={40} y1={40} x2={BALANCE_WIDTH - 40} y2={40} className="sh-balance-beam" />
          <g transform="translate(40 40)">
            <line x1={0} y1={0} x2={0} y2={30} className="sh-balance-cord" />
            <rect x={-34} y={30} width={68} height={26} rx={4} className="sh-balance-pan" />
            <text x={0} y={48} textAnchor="middle">
              {line.left}
            </text>
          </g>
          <g transform={`translate(${BALANCE_WIDTH - 40} 40)`}>
            <line x1={0} y1={0} x2={0} y2={30} className="sh-balance-cord" />
            <rect x={-34} y={30} width={68} height={26} rx={4} className="sh-balance-pan" />
            <text x={0} y={48} textAnchor="middle">
              {line.right}
            </text>
          </g>
        </g>
      </svg>
      <figcaption>
        <p aria-live="polite">
          <MarkedTextView text={shown.text} />
        </p>
        <p className="sh-small">
          <MarkedTextView text={w.howToRead} />
        </p>
      </figcaption>
    </figure>
  );
}
