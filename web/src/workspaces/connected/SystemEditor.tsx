// The system editor: equations of the group that must hold together and the
// unknowns to solve for, reviewed and then saved as a system of the group.
import { useState } from 'react';
import { connectedWords as words } from '../../texts/connected-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { canonicalKey, isRecord, textOrNull } from '../../notebook/service-values';
import type { ItemRef } from '../../notebook/document/types';
import { CheckList, FailureLine, useWork } from '../../workspace-parts/parts';
import type { ConnectedGroup } from '../../workspace-parts/group';
import { equationMembers, unknownCandidates, type GroupSystem } from './model';

// A system holds one to this many equations, and as many unknowns.
export const SYSTEM_SIZE_MAX = 8;

export function SystemEditor({
  group,
  system,
  onDone,
}: {
  group: ConnectedGroup;
  // The system being revised, when there is one.
  system: GroupSystem | null;
  onDone: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const equations = equationMembers(group.members);
  const unknowns = unknownCandidates(group);
  const [chosenEquations, setChosenEquations] = useState<string[]>(() => system?.equations.map((entry) => entry.itemId) ?? equations.map((entry) => entry.itemId));
  const [chosenUnknowns, setChosenUnknowns] = useState<string[]>(() => system?.unknowns ?? unknowns.map((symbol) => symbol.id));
  const [reviewed, setReviewed] = useState<{ key: string; baseDocumentId: string | null; proposal: Record<string, unknown> } | null>(null);
  const { busy, failure, work } = useWork();

  const request: Record<string, unknown> = {
    scope: group.ref,
    equations: equations.filter((member) => chosenEquations.includes(member.itemId)).map((member): ItemRef => ({ itemId: member.itemId, versionId: member.id })),
    unknowns: unknowns.filter((symbol) => chosenUnknowns.includes(symbol.id)).map((symbol) => symbol.name),
  };
  if (system) request.system = system.ref;
  const key = canonicalKey(request);
  const sizeFits = (count: number) => count >= 1 && count <= SYSTEM_SIZE_MAX;
  const valid = sizeFits((request.equations as unknown[]).length) && sizeFits((request.unknowns as unknown[]).length);


  return (
    <section className="system-editor" aria-label={words.newSystem}>
      <p className="muted">{words.systemHint}</p>
      <CheckList legend={words.equations} entries={equations} keyOf={(member) => member.itemId} labelOf={(member) => member.authoredText} chosen={chosenEquations} onChosen={setChosenEquations} />
      <CheckList legend={words.unknowns} entries={unknowns} keyOf={(symbol) => symbol.id} labelOf={(symbol) => symbol.name} chosen={chosenUnknowns} onChosen={setChosenUnknowns} />
      <FailureLine text={failure} />
      <div className="connect-actions">
        <Button
          size="sm"
          variant="outline"
          busy={busy} disabled={!valid}
          onClick={() =>
            void work(async () => {
              const answer = await controller.call('review_algebra_system', { notebookId, ...request });
              if (!isRecord(answer)) return;
              setReviewed({ key, baseDocumentId: textOrNull(answer.baseDocumentId), proposal: isRecord(answer.proposal) ? answer.proposal : request });
            })
          }
        >
          {words.reviewSystem}
        </Button>
        <Button
          size="sm"
          busy={busy} disabled={reviewed?.key !== key}
          onClick={() =>
            void work(async () => {
              if (!reviewed) return;
              const { notebookId: _notebook, ...proposal } = reviewed.proposal;
              await controller.mutateFor(notebookId, 'accept_algebra_system', { ...proposal, baseDocumentId: reviewed.baseDocumentId }, true);
              onDone();
            })
          }
        >
          {words.saveSystem}
        </Button>
      </div>
    </section>
  );
}
