// What a worked example's request adds after it: the example with every
// step, or more examples of its form made and checked by Kelvra.
import { useEffect, useState } from 'react';
import { MathText } from '../../math/MathText';
import { isRecord } from '../../notebook/service-values';
import words from '../../texts/corrector-words';
import type { WorkedExample } from '../library/model';
import { setRequestOn } from '../reader/book-actions';
import type { ReadingRequest } from '../reader/book-state';
import { useShell } from '../shell';
import { bookWorkOrNull } from './book-work';
import { readWorked, type WorkedLine } from './sheet-model';

// The first two made examples, and how far each further one moves the seed.
export const FIRST_SEEDS = [1, 8] as const;
export const SEED_STEP = 7;
export const seedOf = (at: number) => (at < FIRST_SEEDS.length ? FIRST_SEEDS[at] : FIRST_SEEDS[FIRST_SEEDS.length - 1] + SEED_STEP * (at - 1));

export interface ExampleMaterialProps {
  bookId: string;
  request: ReadingRequest;
  example: WorkedExample;
  // A sheet on a made example's first line.
  onSolve(line: string): void;
}

export function ExampleMaterial({ bookId, request, example, onSolve }: ExampleMaterialProps) {
  const lines = example.linhas.map((line) => line.motor);
  return request.modo === 'todos-os-passos' ? <EveryStep lines={lines} /> : <MoreExamples bookId={bookId} request={request} lines={lines} onSolve={onSolve} />;
}

interface Step {
  latex: string;
  added: boolean;
}

function EveryStep({ lines }: { lines: string[] }) {
  const { invoke } = useShell();
  const w = words.sheetWords;
  const key = JSON.stringify(lines);
  const [steps, setSteps] = useState<Step[] | null | 'pending'>('pending');
  useEffect(() => {
    let live = true;
    void bookWorkOrNull(invoke, 'full', { lines: JSON.parse(key) as string[] }).then((answer) => {
      if (!live) return;
      const list = answer && Array.isArray(answer.steps) ? answer.steps : null;
      setSteps(
        list === null
          ? null
          : list.filter(isRecord).map((step) => ({ latex: String(step.latex ?? step.text ?? ''), added: step.authors === null })),
      );
    });
    return () => {
      live = false;
    };
  }, [invoke, key]);
  if (steps === 'pending') return <p className="sh-small">{w.working}</p>;
  if (steps === null) return null;
  return (
    <section className="sh-material" data-every-step="">
      <h4 className="rd-for-you">{w.withEveryStep}</h4>
      <ol className="sh-lines">
        {steps.map((step, at) => (
          <li key={at} className="sh-line" data-added={step.added ? 'yes' : 'no'}>
            <MathText text={step.latex} />
            {step.added ? <span className="sh-small"> · {w.addedBySystem}</span> : null}
          </li>
        ))}
      </ol>
    </section>
  );
}

function MoreExamples({ bookId, request, lines, onSolve }: { bookId: string; request: ReadingRequest; lines: string[]; onSolve(line: string): void }) {
  const { invoke } = useShell();
  const w = words.sheetWords;
  const [count, setCount] = useState<number>(FIRST_SEEDS.length);
  const [made, setMade] = useState<(WorkedLine[] | null)[]>([]);
  const key = JSON.stringify(lines);
  useEffect(() => {
    let live = true;
    const seeds = Array.from({ length: count }, (_, at) => seedOf(at));
    void Promise.all(seeds.map((seed) => bookWorkOrNull(invoke, 'like', { lines: JSON.parse(key) as string[], seed }))).then((answers) => {
      if (live) setMade(answers.map((answer) => (answer ? readWorked(answer.worked) : null)));
    });
    return () => {
      live = false;
    };
  }, [invoke, key, count]);
  return (
    <section className="sh-material" data-more-examples="">
      <h4 className="rd-for-you">{w.moreExamples}</h4>
      {made.length === 0 ? <p className="sh-small">{w.working}</p> : null}
      {made.map((worked, at) =>
        worked ? <MadeExample key={at} worked={worked} covered={at === 1} onSolve={() => onSolve(worked[0].text)} /> : null,
      )}
      <div className="rd-chips">
        <button type="button" className="rd-chip" onClick={() => setCount((now) => now + 1)}>
          {w.oneMoreExample}
        </button>
        <button type="button" className="rd-chip" onClick={() => setRequestOn(bookId, request.id, false)}>
          {w.onlyTheAuthors}
        </button>
      </div>
    </section>
  );
}

function MadeExample({ worked, covered, onSolve }: { worked: WorkedLine[]; covered: boolean; onSolve(): void }) {
  const w = words.sheetWords;
  const lw = words.livingBookWords;
  const [open, setOpen] = useState(covered ? 1 : worked.length);
  return (
    <div className="sh-made" data-made-example={covered ? 'covered' : 'open'}>
      <p>
        <strong>{w.exampleDot}</strong> {w.solve} <MathText text={worked[0].latex} />
      </p>
      <ol className="sh-lines">
        {worked.slice(1, open).map((line, at) => (
          <li key={at} className="sh-line">
            <MathText text={line.latex} />
          </li>
        ))}
      </ol>
      {covered ? (
        <div className="rd-chips">
          {open < worked.length ? (
            <button type="button" className="rd-chip" onClick={() => setOpen((now) => now + 1)}>
              {lw.openStep}
            </button>
          ) : null}
          <button type="button" className="rd-chip" onClick={onSolve}>
            {lw.solveBeside}
          </button>
        </div>
      ) : null}
    </div>
  );
}
