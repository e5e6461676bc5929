// A finite model drawn: its objects, then what each declared symbol means
// there: the object a constant or free variable denotes, the objects (or
// tuples) a predicate holds of, and a function's table, row by row. The
// model as the service writes it stays at hand as JSON, to be copied into
// the interpretation field.
import { logicPartsWords as words } from '../../texts/logic-words';
import { isRecord, listOf } from '../../notebook/service-values';
import type { NamedSymbol } from './formula-text';

const SECTIONS = ['constants', 'variables', 'predicates', 'functions'] as const;
type Section = (typeof SECTIONS)[number];
const ROLE_OF: Record<Section, string> = { constants: 'constant', variables: 'freeVariable', predicates: 'predicate', functions: 'function' };

export interface ModelRow {
  id: string;
  name: string;
  text: string;
}

export interface DrawnModel {
  objects: string[];
  sections: { section: Section; rows: ModelRow[] }[];
}

// Every tuple of `arity` object indices below `size`, in lexicographic
// order: the order of a function's table.
export function argumentTuples(size: number, arity: number): number[][] {
  let tuples: number[][] = [[]];
  for (let place = 0; place < arity; place += 1) tuples = tuples.flatMap((tuple) => Array.from({ length: size }, (_, object) => [...tuple, object]));
  return tuples;
}

// The rows of a model in the signature's order (symbols the signature does
// not know follow, by id); null when the value is no model.
export function drawModel(interpretation: unknown, symbols: readonly NamedSymbol[]): DrawnModel | null {
  if (!isRecord(interpretation) || !Array.isArray(interpretation.domain)) return null;
  const objects = interpretation.domain.map(String);
  // An object is named by its index; a label is taken as it is.
  const label = (entry: unknown) => (typeof entry === 'number' ? (objects[entry] ?? '?') : String(entry));
  const symbolOf = new Map(symbols.map((symbol) => [symbol.id, symbol]));
  const sections = SECTIONS.map((section) => {
    const map = isRecord(interpretation[section]) ? (interpretation[section] as Record<string, unknown>) : {};
    const declared = symbols.filter((symbol) => symbol.role === ROLE_OF[section] && symbol.id in map).map((symbol) => symbol.id);
    const ids = [...declared, ...Object.keys(map).filter((id) => !symbolOf.has(id)).sort()];
    const rows = ids.map((id): ModelRow => {
      const name = symbolOf.get(id)?.name ?? id;
      const value = map[id];
      if (section === 'constants' || section === 'variables') return { id, name, text: `${name} ↦ ${label(value)}` };
      if (section === 'predicates') {
        const tuples = listOf<unknown>(value).map((tuple) => listOf<unknown>(tuple).map(label));
        const arity = symbolOf.get(id)?.arity ?? tuples[0]?.length ?? 1;
        if (arity === 0) return { id, name, text: `${name}: ${words.truthValues[String(tuples.length > 0)]}` };
        if (tuples.length === 0) return { id, name, text: `${name} ${words.holdsOfNothing}` };
        return { id, name, text: `${name} = {${tuples.map((tuple) => (tuple.length === 1 ? tuple[0] : `(${tuple.join(', ')})`)).join(', ')}}` };
      }
      const table = listOf<unknown>(value);
      const arity = symbolOf.get(id)?.arity ?? Math.round(Math.log(Math.max(table.length, 1)) / Math.log(Math.max(objects.length, 2)));
      const lines = argumentTuples(objects.length, arity).map(
        (tuple, at) => `${name}${arity === 0 ? '' : `(${tuple.map(label).join(', ')})`} = ${at < table.length ? label(table[at]) : '?'}`,
      );
      return { id, name, text: lines.join('; ') };
    });
    return { section, rows };
  }).filter((entry) => entry.rows.length > 0);
  return { objects, sections };
}

export function ModelView({ interpretation, symbols }: { interpretation: unknown; symbols: readonly NamedSymbol[] }) {
  const drawn = drawModel(interpretation, symbols);
  return (
    <div className="logic-model-view">
      {drawn ? (
        <dl className="logic-model-sections">
          <div>
            <dt>{words.objects}</dt>
            <dd>
              <ul className="logic-model-objects">
                {drawn.objects.map((object, index) => (
                  <li key={index}>
                    <code>{object}</code>
                  </li>
                ))}
              </ul>
            </dd>
          </div>
          {drawn.sections.map(({ section, rows }) => (
            <div key={section} data-section={section}>
              <dt>{words[section]}</dt>
              <dd>
                <ul>
                  {rows.map((row) => (
                    <li key={row.id} data-symbol-id={row.id}>
                      <code>{row.text}</code>
                    </li>
                  ))}
                </ul>
              </dd>
            </div>
          ))}
        </dl>
      ) : (
        <p className="muted">{words.modelUnreadable}</p>
      )}
      <details>
        <summary>{words.asJson}</summary>
        <pre className="logic-model">{JSON.stringify(interpretation, null, 2)}</pre>
      </details>
    </div>
  );
}

// The truth of each premise and of the goal in one model, and whether the
// model is a countermodel.
export function EvaluationView({ evaluation }: { evaluation: unknown }) {
  if (!isRecord(evaluation)) return null;
  const premises = listOf<unknown>(evaluation.premises);
  return (
    <div className="logic-evaluation">
      <ul>
        {premises.map((value, index) => (
          <li key={index}>{words.premiseTruth(index + 1, value === true)}</li>
        ))}
        {typeof evaluation.goal === 'boolean' ? <li>{words.goalTruth(evaluation.goal)}</li> : null}
      </ul>
      <p className="logic-sentence">{evaluation.countermodel === true ? words.isCountermodel : words.notCountermodel}</p>
    </div>
  );
}
