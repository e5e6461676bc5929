// The picture of an idea where it has one: for doing the same to both
// sides, a balance of x + 3 = 7 from which 3 is taken on both pans.
import { useEffect, useState } from 'react';
import { MathText } from '../../math/MathText';

// How long each step of the balance shows, in milliseconds.
export const BALANCE_STEP_MS = 1800;
const STEPS = ['x + 3 = 7', 'x + 3 - 3 = 7 - 3'];

export const IDEAS_WITH_FIGURE: ReadonlySet<string> = new Set(['fazer-o-mesmo-aos-dois-lados']);

export function IdeaFigure({ idea, still = false }: { idea: string; still?: boolean }) {
  const [step, setStep] = useState(0);
  useEffect(() => {
    if (still || !IDEAS_WITH_FIGURE.has(idea)) return undefined;
    const timer = setInterval(() => setStep((now) => (now + 1) % STEPS.length), BALANCE_STEP_MS);
    return () => clearInterval(timer);
  }, [idea, still]);
  if (!IDEAS_WITH_FIGURE.has(idea)) return null;
  const taken = step === 1;
  return (
    <figure className="id-balance" data-step={step}>
      <svg viewBox="0 0 240 120" aria-hidden="true">
        <path d="M120 24v80M84 110h72M40 40h160" className="id-balance-beam" />
        <circle cx="120" cy="24" r="6" className="id-balance-pivot" />
        <path d="M40 40l-22 40h44zM200 40l-22 40h44z" className="id-balance-strings" />
        <path d="M14 80a26 9 0 0 0 52 0zM174 80a26 9 0 0 0 52 0z" className="id-balance-pan" />
        <rect x="22" y="58" width="18" height="20" rx="3" className="id-balance-x" />
        <g className={taken ? 'id-balance-taken' : undefined}>
          <rect x="42" y="64" width="14" height="14" rx="2" className="id-balance-weight" />
          <rect x="208" y="64" width="14" height="14" rx="2" className="id-balance-weight" />
        </g>
        <rect x="180" y="64" width="26" height="14" rx="2" className="id-balance-weight" />
      </svg>
      <figcaption>
        <MathText text={STEPS[step]} />
      </figcaption>
    </figure>
  );
}
