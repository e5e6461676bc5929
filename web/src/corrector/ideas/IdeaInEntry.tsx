// An idea inside an entry: its picture and its links, each with the longer
// why behind a toggle. Loaded only when an idea's entry is opened.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { Markup } from '../library/markup';
import { IdeaFigure } from './IdeaFigure';
import type { IdeaLink } from './model';

export interface IdeaInEntryProps {
  // The picture shows before the entry's body, the links after it.
  part: 'figure' | 'links';
  idea: string;
  links: readonly IdeaLink[];
  still: boolean;
  onIdea(id: string, opener: Element): void;
}

function LinkWithWhy({ link, onIdea }: { link: IdeaLink; onIdea: IdeaInEntryProps['onIdea'] }) {
  const [open, setOpen] = useState(false);
  return (
    <li className="en-link">
      <span className="en-link-kind">{words.ideaMapWords.kind(link.tipo)}</span>{' '}
      <button type="button" className="en-link-name" onClick={(event) => onIdea(link.outra.id, event.currentTarget)}>
        {link.outra.nome}
      </button>
      <p className="en-link-sentence">
        <Markup text={link.frase} />
      </p>
      <button type="button" className="en-why" aria-expanded={open} onClick={() => setOpen(!open)}>
        {words.ideaInEntryWords.why}
      </button>
      {open ? (
        <div className="en-why-text">
          {link.porque.split('\n').map((line, at) => (
            <p key={at}>
              <Markup text={line} />
            </p>
          ))}
        </div>
      ) : null}
    </li>
  );
}

export default function IdeaInEntry({ part, idea, links, still, onIdea }: IdeaInEntryProps) {
  if (part === 'figure') return <IdeaFigure idea={idea} still={still} />;
  if (links.length === 0) return null;
  return (
    <section className="en-idea-links" aria-label={words.ideaInEntryWords.links}>
      <ul className="en-links">
        {links.map((link, at) => (
          <LinkWithWhy key={`${link.outra.id} ${at}`} link={link} onIdea={onIdea} />
        ))}
      </ul>
    </section>
  );
}
