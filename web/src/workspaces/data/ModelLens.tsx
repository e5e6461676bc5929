// The "Model" lens's fields: the probability item the column is compared
// with, the quantity of it the column observes (an event, a random
// variable or the outcomes), each category mapped onto the model, and the
// student's confirmation. The comparison itself runs as the lens's
// analysis; what it shows is the service's.
import { useEffect } from 'react';
import { newUuid } from '../../bridge/ids';
import { dataWords as words } from '../../texts/data-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useDomainItem } from '../../notebook/document/domain-item';
import { useLatestRead } from '../../notebook/latest-read';
import { isRecord } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { PROBABILITY_PROFILE } from '../../notebook/document/domains';
import { PAGE_ROWS, readProbabilityItem, type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import {
  MODEL_KINDS,
  kindFits,
  lawOutcomes,
  mapsCategories,
  optionTarget,
  proposedCategoryMapping,
  targetOption,
  unmappedCategories,
  type ModelChoice,
  type ModelKind,
  type OfferedOutcome,
} from './comparison';
import type { Column } from './model';

// The outcomes a counting space's law pages through, up to what a
// comparison holds.
const OUTCOMES_MAX = 256;

export interface ModelLensProps {
  document: MathDocumentView;
  column: Column | null;
  choice: ModelChoice | null;
  onChoice: (choice: ModelChoice | null) => void;
  onCompare: (choice: ModelChoice) => void;
}

// The kind a column observes unless one was chosen that still fits.
function defaultKind(column: Column | null, specification: ProbabilitySpecification): ModelKind {
  if (column?.kind === 'numeric' && specification.variables.length > 0) return 'variable';
  if (column?.kind === 'boolean' && specification.events.length > 0) return 'event';
  return 'outcomes';
}

// One of the model's events or variables, by name.
function NamedChoice({ label, entries, value, onChange }: { label: string; entries: readonly { id: string; name: string }[]; value: string | null; onChange: (id: string) => void }) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ''} onChange={(event) => onChange(event.target.value)}>
        {entries.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.name || entry.id}
          </option>
        ))}
      </select>
    </label>
  );
}

function ModelFields({ document, column, choice, summary, onChoice, onCompare }: ModelLensProps & { summary: ItemSummary; choice: ModelChoice }) {
  const { controller, notebookId } = useNotebook();
  const read = useDomainItem(controller, notebookId, summary, document.document.id, readProbabilityItem);
  const model = read?.value ?? null;
  const specification = model?.specification ?? null;
  const contextId = model?.contextId ?? null;
  // The outcomes the mapping may name: the atoms as listed, else the law's
  // outcomes page by page.
  const atoms = specification?.space.kind === 'atoms' ? specification.space.outcomes : null;
  const lawRead = useLatestRead<OfferedOutcome[]>(specification && !atoms && contextId ? `${summary.versionId}:${contextId}:law` : null, async () => {
    const offered: OfferedOutcome[] = [];
    for (let offset = 0; offset < OUTCOMES_MAX; offset += PAGE_ROWS) {
      const answer = await controller.call('run_math_operation', {
        notebookId,
        requestId: newUuid(),
        profile: PROBABILITY_PROFILE,
        item: { itemId: summary.itemId, versionId: summary.versionId },
        contextId: contextId ?? '',
        operation: 'probability_law',
        given: null,
        offset: String(offset),
        count: PAGE_ROWS,
      });
      const result = isRecord(answer) ? answer.result : null;
      const page = lawOutcomes(result, () => '');
      offered.push(...page);
      if (page.length < PAGE_ROWS) break;
    }
    return offered;
  });
  const offered: OfferedOutcome[] = atoms ? atoms.map((atom) => ({ key: atom.id, label: atom.label || atom.id })) : (lawRead?.value ?? []);

  // The choice follows the item's current version and context, with the
  // quantity and mapping completed where they are still open.
  useEffect(() => {
    if (!specification || !contextId) return;
    const kind = choice.item.versionId === summary.versionId && choice.contextId === contextId ? choice.kind : defaultKind(column, specification);
    const eventId = specification.events.some((event) => event.id === choice.eventId) ? choice.eventId : (specification.events[0]?.id ?? null);
    const variableId = specification.variables.some((variable) => variable.id === choice.variableId) ? choice.variableId : (specification.variables[0]?.id ?? null);
    const categoryMapping = column ? proposedCategoryMapping(column, kind, offered, choice.categoryMapping) : {};
    const next: ModelChoice = { ...choice, item: { itemId: summary.itemId, versionId: summary.versionId }, contextId, kind, eventId, variableId, categoryMapping };
    if (JSON.stringify(next) !== JSON.stringify(choice)) onChoice({ ...next, mappingConfirmed: false });
    // Completed once for each model version read and each set of outcomes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [specification, contextId, column?.id, offered.length]);

  if (read?.failure) return <p className="failure-line">{read.failure}</p>;
  if (!specification || !contextId) return <p className="muted">{words.readingModel}</p>;
  const change = (patch: Partial<ModelChoice>) => onChoice({ ...choice, ...patch, mappingConfirmed: false });
  const fits = column ? kindFits(choice.kind, column) : false;
  const left = column ? unmappedCategories(column, choice.kind, choice.categoryMapping) : [];
  const ready = fits && left.length === 0 && choice.mappingConfirmed && choice.contextId === contextId;
  return (
    <div className="data-model-fields">
      <label className="field">
        <span>{words.modelQuantity}</span>
        <select value={choice.kind} onChange={(event) => change({ kind: event.target.value as ModelKind, categoryMapping: {} })}>
          {MODEL_KINDS.map((kind) => (
            <option key={kind} value={kind}>
              {words.modelKinds[kind]}
            </option>
          ))}
        </select>
      </label>
      {choice.kind === 'event' ? <NamedChoice label={words.modelEvent} entries={specification.events} value={choice.eventId} onChange={(eventId) => change({ eventId })} /> : null}
      {choice.kind === 'variable' ? (
        <NamedChoice label={words.modelVariable} entries={specification.variables} value={choice.variableId} onChange={(variableId) => change({ variableId })} />
      ) : null}
      {!fits ? <p className="muted">{words.kindUnfit}</p> : null}
      {fits && column && mapsCategories(choice.kind, column) ? (
        <fieldset className="data-category-mapping">
          <legend>{words.categoryMapping}</legend>
          {column.categoryLevels.map((level) => (
            <label key={level.id} className="field" data-category={level.id}>
              <span>{words.mapsTo(level.label)}</span>
              <select
                value={targetOption(choice.categoryMapping[level.id])}
                onChange={(event) => {
                  const target = optionTarget(event.target.value);
                  const { [level.id]: _gone, ...rest } = choice.categoryMapping;
                  change({ categoryMapping: target === undefined ? rest : { ...rest, [level.id]: target } });
                }}
              >
                <option value="">{words.unmapped}</option>
                {choice.kind === 'event' ? (
                  <>
                    <option value="event:true">{words.inEvent}</option>
                    <option value="event:false">{words.notInEvent}</option>
                  </>
                ) : (
                  offered.map((outcome) => (
                    <option key={outcome.key} value={`outcome:${outcome.key}`}>
                      {outcome.label}
                    </option>
                  ))
                )}
                <option value="outside">{words.outsideModelBucket}</option>
              </select>
            </label>
          ))}
          {left.length > 0 ? <p className="muted">{words.unmappedLeft(left.join(', '))}</p> : null}
        </fieldset>
      ) : null}
      <label className="check-field">
        <input type="checkbox" checked={choice.mappingConfirmed} disabled={!fits || left.length > 0} onChange={(event) => onChoice({ ...choice, mappingConfirmed: event.target.checked })} />
        {words.confirmModel}
      </label>
      <Button size="sm" variant="outline" disabled={!ready} onClick={() => onCompare(choice)}>
        {words.compareWithModel}
      </Button>
    </div>
  );
}

export function ModelLens(props: ModelLensProps) {
  const { document, choice, onChoice } = props;
  const models = document.items.filter((entry) => entry.kind === 'probabilityInvestigation');
  const summary = choice ? (models.find((entry) => entry.itemId === choice.item.itemId) ?? null) : null;
  if (models.length === 0) return <p className="muted">{props.column ? words.noProbabilityModel : words.noColumn}</p>;
  return (
    <>
      <label className="field">
        <span>{words.probabilityModel}</span>
        <select
          value={summary?.itemId ?? ''}
          onChange={(event) => {
            const chosen = models.find((entry) => entry.itemId === event.target.value);
            onChoice(
              chosen
                ? // The quantity and mapping are proposed once the model is read.
                  { item: { itemId: chosen.itemId, versionId: chosen.versionId }, contextId: '', kind: 'outcomes', eventId: null, variableId: null, categoryMapping: {}, mappingConfirmed: false }
                : null,
            );
          }}
        >
          <option value="">{words.chooseModel}</option>
          {models.map((entry) => (
            <option key={entry.itemId} value={entry.itemId}>
              {entry.authoredText || entry.itemId}
            </option>
          ))}
        </select>
      </label>
      {summary && choice ? <ModelFields {...props} summary={summary} choice={choice} /> : null}
    </>
  );
}
