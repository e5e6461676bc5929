// The saved models of the notebook, newest first, a page at a time: the
// service answers a page and the cursor of the next one (null after the
// last), so "Load more models" only appears while there is more.
import { useCallback, useRef, useState } from 'react';
import { errorText } from '../../texts/errors';
import { logicPartsWords, logicWords as words } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import type { NotebookController } from '../../notebook/controller/controller';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import type { NamedSymbol } from './formula-text';
import { ModelView } from './ModelView';

export interface ModelPage {
  models: Record<string, unknown>[];
  nextCursor: unknown;
}

const modelVersionOf = (model: Record<string, unknown>) => textOr(model.id, textOr(model.versionId));

// The names the student knows the saved models by, by version id: "Model 1"
// for the first listed. The list answer carries no count and no name, so a
// model's place in the list as shown is its name; a page loaded later adds
// names after the ones shown.
export function modelNames(page: ModelPage): ReadonlyMap<string, string> {
  return new Map(page.models.map((model, index) => [modelVersionOf(model), logicPartsWords.modelName(index + 1)]));
}

// A page joined to the models already listed (a model listed twice keeps
// its first place).
export function joinModelPage(before: readonly Record<string, unknown>[], answer: unknown): ModelPage {
  const page = isRecord(answer) ? answer : {};
  const seen = new Set(before.map(modelVersionOf));
  const added = listOf<unknown>(page.items)
    .filter(isRecord)
    .filter((model) => !seen.has(modelVersionOf(model)) && seen.add(modelVersionOf(model)));
  return { models: [...before, ...added], nextCursor: page.nextCursor ?? null };
}

export function useSavedModels(controller: NotebookController, notebookId: string, onFailure: (text: string) => void) {
  const [page, setPage] = useState<ModelPage>({ models: [], nextCursor: null });
  // A reload drops the answer of a page asked for before it.
  const generation = useRef(0);
  const load = useCallback(
    (cursor: unknown, before: Record<string, unknown>[]) => {
      const asked = generation.current;
      return controller.call('list_logic_models', cursor === null ? { notebookId } : { notebookId, cursor }).then(
        (answer) => {
          if (asked === generation.current) setPage(joinModelPage(before, answer));
        },
        (refusal) => onFailure(errorText(refusal)),
      );
    },
    [controller, notebookId, onFailure],
  );
  const reload = useCallback(() => {
    generation.current += 1;
    return load(null, []);
  }, [load]);
  const more = useCallback(() => (page.nextCursor === null ? Promise.resolve() : load(page.nextCursor, page.models)), [load, page]);
  return { page, reload, more };
}

export function SavedModels({
  page,
  busy,
  attached,
  shown,
  symbols,
  onMore,
  onShow,
  onEvaluate,
  onAttach,
}: {
  page: ModelPage;
  busy: boolean;
  attached: ReadonlySet<string>;
  shown: { versionId: string; model: unknown } | null;
  symbols: readonly NamedSymbol[];
  onMore: () => void;
  onShow: (versionId: string) => void;
  onEvaluate: (modelRef: Record<string, unknown>) => void;
  onAttach: (modelRef: Record<string, unknown>) => void;
}) {
  const names = modelNames(page);
  return (
    <>
      <p className="nb-eyebrow">{words.savedModels}</p>
      {page.models.length === 0 ? <p className="muted">{words.noModels}</p> : null}
      <ul className="logic-saved">
        {page.models.map((model) => {
          const versionId = modelVersionOf(model);
          const modelRef = { modelId: textOr(model.modelId, versionId), versionId };
          return (
            <li key={versionId} data-model-id={versionId}>
              <span className="logic-model-name">{names.get(versionId)}</span>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onShow(versionId)}>
                {words.showModel}
              </Button>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onEvaluate(modelRef)}>
                {words.evaluateModel}
              </Button>
              {/* An attached model is drawn in the list of attached models. */}
              {shown?.versionId === versionId && !attached.has(versionId) ? <ModelView interpretation={shown.model} symbols={symbols} /> : null}
              {attached.has(versionId) ? (
                <span className="muted"> {words.attached}</span>
              ) : (
                <Button size="sm" variant="ghost" busy={busy} onClick={() => onAttach(modelRef)}>
                  {words.attachModel}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
      {page.nextCursor !== null ? (
        <Button size="sm" variant="outline" busy={busy} onClick={onMore}>
          {logicPartsWords.moreModels}
        </Button>
      ) : null}
    </>
  );
}

// The models attached to the argument, whichever page of the saved models
// holds them: each can be shown and evaluated.
export function AttachedModels({
  refs,
  names,
  busy,
  shown,
  symbols,
  onShow,
  onEvaluate,
}: {
  refs: readonly unknown[];
  names: ReadonlyMap<string, string>;
  busy: boolean;
  shown: { versionId: string; model: unknown } | null;
  symbols: readonly NamedSymbol[];
  onShow: (versionId: string) => void;
  onEvaluate: (modelRef: Record<string, unknown>) => void;
}) {
  const attached = refs.filter(isRecord).map((ref) => ({ modelId: textOr(ref.modelId), versionId: textOr(ref.versionId) }));
  const nameOf = (versionId: string, index: number) => names.get(versionId) ?? logicPartsWords.attachedModelName(index + 1);
  if (attached.length === 0) return null;
  return (
    <>
      <p className="nb-eyebrow">{logicPartsWords.attachedModels}</p>
      <ul className="logic-attached">
        {attached.map((modelRef, index) => (
          <li key={modelRef.versionId} data-model-id={modelRef.versionId}>
            <span className="logic-model-name">{nameOf(modelRef.versionId, index)}</span>
            <Button size="sm" variant="ghost" busy={busy} onClick={() => onShow(modelRef.versionId)}>
              {words.showModel}
            </Button>
            <Button size="sm" variant="ghost" busy={busy} onClick={() => onEvaluate(modelRef)}>
              {words.evaluateModel}
            </Button>
            {shown?.versionId === modelRef.versionId ? <ModelView interpretation={shown.model} symbols={symbols} /> : null}
          </li>
        ))}
      </ul>
    </>
  );
}
