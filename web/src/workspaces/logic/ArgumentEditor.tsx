// "New argument": a signature declared symbol by symbol, premises typed one
// a line and an optional goal, sent as one new argument.
import { useState } from 'react';
import { newUuid } from '../../bridge/ids';
import { Dialog } from '../../frame/Dialog';
import { logicPartsWords, logicWords as words } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { showNewProof } from '../../notebook/document/items';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, useWork } from '../../workspace-parts/parts';
import { premiseTexts, signatureOf, type SymbolDraft } from './model';
import { readDeclarations } from './signature-draft';
import './logic.css';

const ROLES = ['predicate', 'constant', 'function', 'freeVariable'];

export const newSymbol = (): SymbolDraft => ({ id: newUuid(), name: '', role: 'predicate', arity: '1' });

// The declared symbols of a signature, each with its name, role and arity.
export function SignatureFields({ symbols, onSymbols }: { symbols: SymbolDraft[]; onSymbols: (symbols: SymbolDraft[]) => void }) {
  const change = (index: number, patch: Partial<SymbolDraft>) => onSymbols(symbols.map((symbol, at) => (at === index ? { ...symbol, ...patch } : symbol)));
  return (
    <fieldset className="logic-signature-list">
      <legend>{words.signature}</legend>
      {symbols.map((symbol, index) => (
        <div key={symbol.id} className="logic-signature">
          <label className="field">
            <span>{words.symbolName}</span>
            <input type="text" maxLength={64} value={symbol.name} onChange={(event) => change(index, { name: event.target.value })} />
          </label>
          <label className="field">
            <span>{words.symbolRole}</span>
            <select value={symbol.role} onChange={(event) => change(index, { role: event.target.value, arity: event.target.value === 'constant' || event.target.value === 'freeVariable' ? '0' : symbol.arity })}>
              {ROLES.map((role) => (
                <option key={role} value={role}>
                  {words.roles[role]}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{words.symbolArity}</span>
            <input type="text" inputMode="numeric" maxLength={1} value={symbol.arity} onChange={(event) => change(index, { arity: event.target.value })} />
          </label>
          <Button size="sm" variant="ghost" onClick={() => onSymbols(symbols.filter((_, at) => at !== index))}>
            {words.removeSymbol}
          </Button>
        </div>
      ))}
      <Button size="sm" variant="outline" disabled={symbols.length >= 16} onClick={() => onSymbols([...symbols, newSymbol()])}>
        {words.addSymbol}
      </Button>
    </fieldset>
  );
}

export function ArgumentEditor({
  document,
  onDone,
}: {
  document: MathDocumentView;
  onDone: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const [title, setTitle] = useState(words.defaultTitle);
  const [symbols, setSymbols] = useState<SymbolDraft[]>(() => [newSymbol()]);
  const [premises, setPremises] = useState('');
  const [goal, setGoal] = useState('');
  const { busy, failure, work } = useWork();
  return (
    <form
      className="logic-editor"
      aria-label={words.newArgument}
      onSubmit={(event) => {
        event.preventDefault();
        void work(async () => {
          await controller.mutateFor(
            notebookId,
            'create_logic_proof',
            {
              baseDocumentId: document.document.id,
              title: title.trim() || words.defaultTitle,
              signature: signatureOf(symbols),
              premises: premiseTexts(premises),
              goal: goal.trim() === '' ? null : goal.trim(),
            },
            true,
          );
          onDone();
          await showNewProof(controller, notebookId, document);
        });
      }}
    >
      <label className="field">
        <span>{words.title}</span>
        <input type="text" maxLength={120} value={title} onChange={(event) => setTitle(event.target.value)} />
      </label>
      <SignatureFields symbols={symbols} onSymbols={setSymbols} />
      <label className="field">
        <span>{words.premises}</span>
        <textarea rows={4} placeholder={words.premisesHint} value={premises} onChange={(event) => setPremises(event.target.value)} />
      </label>
      <label className="field">
        <span>{words.goal}</span>
        <input type="text" value={goal} onChange={(event) => setGoal(event.target.value)} />
      </label>
      <Button size="sm" variant="ghost" onClick={() => setSymbols(readDeclarations(`${premises}\n${goal}`, symbols))}>
        {logicPartsWords.declareFromFormulas}
      </Button>
      <FailureLine text={failure} />
      <div className="dialog-actions">
        <Button size="sm" variant="ghost" onClick={onDone}>
          {words.cancel}
        </Button>
        <Button type="submit" size="sm" busy={busy}>
          {words.create}
        </Button>
      </div>
    </form>
  );
}

export function NewArgument({ document }: { document: MathDocumentView }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button size="sm" variant="outline" onClick={() => setOpen(true)}>
        {words.newArgument}
      </Button>
      <Dialog open={open} onOpenChange={setOpen} title={words.newArgument} wide>
        {open ? <ArgumentEditor document={document} onDone={() => setOpen(false)} /> : null}
      </Dialog>
    </>
  );
}
