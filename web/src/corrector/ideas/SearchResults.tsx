// The search list: the count line, then the ideas grouped by course, each
// with its name (the query marked) and a snippet of what it says.
import words from '../../texts/corrector-words';
import { Markup } from '../library/markup';
import { useSearchIndex } from './map';
import { searchIdeas, type SearchFilter } from './search';

// The one search field of the map and of the own-link sheet.
export function SearchField({ value, onChange }: { value: string; onChange(value: string): void }) {
  const w = words.ideaMapWords;
  return <input type="search" className="id-search" aria-label={w.searchLabel} placeholder={w.searchLabel} value={value} onChange={(event) => onChange(event.target.value)} />;
}

export interface SearchResultsProps {
  filter: SearchFilter;
  courseTitle(course: string): string;
  onIdea(id: string): void;
}

export function SearchResults({ filter, courseTitle, onIdea }: SearchResultsProps) {
  const w = words.ideaMapWords;
  const index = useSearchIndex();
  if (!index) return <p className="id-searching" aria-busy="true">{w.searching}</p>;
  const query = filter.query.trim();
  const { groups, count } = searchIdeas(index, filter);
  return (
    <section className="id-results">
      <p className="id-results-count" role="status">
        {w.ideasCount(count)}
        {query !== '' ? `${w.withQuery}${query}${w.inNameOrText}` : ''}
      </p>
      {groups.map((group) => (
        <div key={group.curso} className="id-results-group">
          <h3 className="cx-part-title">{courseTitle(group.curso)}</h3>
          <ul>
            {group.results.map(({ row, name, snippet }) => (
              <li key={row.id}>
                <button type="button" className="id-result" onClick={() => onIdea(row.id)}>
                  <span className="id-result-name">
                    {name[0]}
                    {name[1] !== '' ? <mark>{name[1]}</mark> : null}
                    {name[2]}
                  </span>
                  <span className="id-result-snippet">{query === '' || name[1] !== '' ? <Markup text={snippet} /> : snippet}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}
