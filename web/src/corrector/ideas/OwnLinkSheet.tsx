// The sheet where the student links the current idea to another one of
// their choice; the map keeps it only when it can show the link.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useSearchIndex } from './map';
import { RELATION_KINDS, type Idea, type RelationKind, type SearchRow } from './model';
import { addOwnLink } from './own-links';
import { linkChoices } from './search';
import { SearchField } from './SearchResults';

export interface OwnLinkSheetProps {
  idea: Idea;
  now: () => number;
  onClose(): void;
  onNotice(notice: string): void;
}

export function OwnLinkSheet({ idea, now, onClose, onNotice }: OwnLinkSheetProps) {
  const w = words.ideaMapWords;
  const index = useSearchIndex();
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<SearchRow | null>(null);
  const [kind, setKind] = useState<RelationKind>(RELATION_KINDS[0]);
  const choices = index ? linkChoices(index, idea.id, query) : [];
  const add = () => {
    if (!chosen) return;
    const outcome = addOwnLink(idea, chosen, kind, now(), { ...w, kindLabel: w.kind });
    onNotice(outcome.notice);
    onClose();
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} title={w.sheetTitle} className="id-link-sheet">
      <p className="id-link-from">
        {w.from} <strong>{idea.nome}</strong> {w.to}
      </p>
      {chosen ? (
        <p className="cx-chips">
          <span className="cx-chip id-chosen">
            {chosen.nome}
            <button type="button" aria-label={`${w.remove} ${chosen.nome}`} onClick={() => setChosen(null)}>
              ×
            </button>
          </span>
        </p>
      ) : (
        <>
          <SearchField value={query} onChange={setQuery} />
          <ul className="id-choices">
            {choices.map((row) => (
              <li key={row.id}>
                <button type="button" onClick={() => setChosen(row)}>
                  {row.nome}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      <fieldset className="id-kinds">
        <legend>{w.relation}</legend>
        {RELATION_KINDS.map((one) => (
          <label key={one}>
            <input type="radio" name="id-kind" checked={kind === one} onChange={() => setKind(one)} /> {w.kind(one)}
          </label>
        ))}
      </fieldset>
      <Button onClick={add} disabled={chosen === null}>
        {w.addToMap}
      </Button>
    </Dialog>
  );
}
