// The shared group an editor's inputs may draw on: the document's groups
// to choose from, the chosen one named at the version the document lists
// now, and its scalar symbols, read with `read_algebra_scope`.
import { useNotebook } from '../notebook/notebook-context';
import { useLatestRead } from '../notebook/latest-read';
import { scopeIdOf } from '../notebook/document/select';
import type { ContextSymbol, Grouped, MathDocumentView } from '../notebook/document/types';
import { readGroup } from './group';

export interface GroupChoice {
  groups: Grouped[];
  scopeRef: { scopeId: string; versionId: string } | null;
  // The chosen group's scalar symbols; empty while they are read.
  symbols: ContextSymbol[];
}

export function useGroupChoice(document: MathDocumentView | null, scopeId: string): GroupChoice {
  const { controller, notebookId } = useNotebook();
  const groups = (document?.connected.groups ?? []).filter((group) => scopeIdOf(group) !== null);
  const group = groups.find((entry) => scopeIdOf(entry) === scopeId);
  const versionId = group ? (typeof group.ref.versionId === 'string' ? group.ref.versionId : typeof group.ref.id === 'string' ? group.ref.id : null) : null;
  const scopeRef = group && versionId ? { scopeId, versionId } : null;
  const read = useLatestRead(scopeRef ? `${notebookId}:${scopeRef.scopeId}:${scopeRef.versionId}` : null, async () =>
    readGroup(await controller.call('read_algebra_scope', { notebookId, scope: scopeRef! })),
  );
  const symbols = (read?.value?.context.symbols ?? []).filter((symbol) => symbol.role === 'scalar');
  return { groups, scopeRef, symbols };
}

export function GroupField({
  label,
  none,
  choice,
  value,
  onChange,
}: {
  label: string;
  none: string;
  choice: GroupChoice;
  value: string;
  onChange: (scopeId: string) => void;
}) {
  if (choice.groups.length === 0) return null;
  return (
    <label className="field">
      <span>{label}</span>
      <select value={choice.scopeRef ? value : ''} onChange={(event) => onChange(event.target.value)}>
        <option value="">{none}</option>
        {choice.groups.map((entry) => (
          <option key={scopeIdOf(entry)} value={scopeIdOf(entry) ?? ''}>
            {entry.title}
          </option>
        ))}
      </select>
    </label>
  );
}
