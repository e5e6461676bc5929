// The card behind the film's question: the story of the release's name,
// with a drawing of the scroll and the music's credit.
import { forwardRef } from 'react';
import words from '../../texts/corrector-words';

export interface IntroCardProps {
  onClose(): void;
}

// The scroll with the worked problem, drawn small.
function ScrollDrawing({ label }: { label: string }) {
  return (
    <svg className="cx-intro-card-picture" viewBox="0 0 320 160" role="img" aria-label={label}>
      <rect x="20" y="16" width="280" height="128" fill="#fbf5e6" stroke="#e8d9b5" strokeWidth="3" />
      <rect x="12" y="10" width="16" height="140" fill="#e8d9b5" />
      <rect x="292" y="10" width="16" height="140" fill="#e8d9b5" />
      <g stroke="#2b2118" strokeWidth="4" strokeLinecap="round" opacity="0.7">
        <path d="M48 44h150M48 70h110M48 96h170" />
      </g>
      <path d="M48 122h120" stroke="#1f6f4a" strokeWidth="4" strokeLinecap="round" />
      <path d="M250 112l10 10 20-24" fill="none" stroke="#1f6f4a" strokeWidth="6" strokeLinecap="round" />
    </svg>
  );
}

export const IntroCard = forwardRef<HTMLElement, IntroCardProps>(function IntroCard({ onClose }, ref) {
  const w = words.introWords;
  return (
    <section ref={ref} className="cx-intro-card" aria-labelledby="cx-intro-card-title" tabIndex={-1}>
      <p className="cx-eyebrow">{w.cardHead}</p>
      <h2 id="cx-intro-card-title" className="cx-intro-card-title">
        {w.name}
      </h2>
      <figure className="cx-intro-card-figure">
        <ScrollDrawing label={w.pictureAlt} />
        <figcaption>
          {w.pictureKind} · {w.pictureCaption}
        </figcaption>
      </figure>
      {[...w.card, w.credit].map((paragraph) => (
        <p key={paragraph}>{paragraph}</p>
      ))}
      <button type="button" className="cx-intro-button" onClick={onClose}>
        {w.close}
      </button>
    </section>
  );
});
