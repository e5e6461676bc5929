// The earlier versions of an argument. Every edit keeps the version it
// replaces; each version names its parent, so the chain is read back one
// version at a time, newest first. Each shows the check made of that very
// version (a check always names the version it checked), and its lines.
import { useState } from 'react';
import { errorText } from '../../texts/errors';
import { logicPartsWords as words, logicWords } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { textOr } from '../../notebook/service-values';
import { FailureLine } from '../../workspace-parts/parts';
import { checkOf, formulaOf, lineNumbers, readProof, ruleName, verdicts, type ProofBlock, type ProofRead } from './model';

// "Check of this version" with the check's outcome, for a check that names
// this very version.
export function CheckOfVersion({ read }: { read: ProofRead }) {
  const check = checkOf(read.check, read.ref);
  if (!check) return <p className="muted logic-check-version">{words.noCheckOfVersion}</p>;
  const outcome = textOr(check.outcome);
  return (
    <p className="muted logic-check-version" data-version-id={read.ref.versionId}>
      {words.checkOfVersion}
      {outcome ? `: ${words.checkOutcomes[outcome] ?? outcome}` : ''}
    </p>
  );
}

function VersionLines({ read }: { read: ProofRead }) {
  const numbers = lineNumbers(read.root);
  const checks = verdicts(read);
  const walk = (block: ProofBlock, depth: number): JSX.Element[] =>
    block.entries.flatMap((entry) => {
      if (typeof entry !== 'string') return walk(entry, depth + 1);
      const step = read.steps.get(entry);
      const verdict = checks.get(entry);
      return [
        <li key={entry} data-step-id={entry} style={{ paddingLeft: `${depth}rem` }}>
          <span className="logic-number">{numbers.get(entry)}</span> <code>{formulaOf(read, step?.conclusion ?? null)}</code> <span className="muted">{step ? ruleName(read.rules, step.ruleId) : null}</span>{' '}
          <span className="muted">
            {!verdict ? logicWords.lineUnchecked : verdict.outcome === 'established' ? logicWords.lineChecked : (verdict.message ?? logicWords.lineUnchecked)}
          </span>
        </li>,
      ];
    });
  return <ol className="logic-lines logic-version-lines">{walk(read.root, 0)}</ol>;
}

export function ProofVersions({ read }: { read: ProofRead }) {
  const { controller, notebookId } = useNotebook();
  const [earlier, setEarlier] = useState<ProofRead[]>([]);
  const [opened, setOpened] = useState(false);
  const [shownLines, setShownLines] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const next = (earlier.at(-1) ?? read).parentVersionId;

  const loadEarlier = async () => {
    if (!next) return;
    setLoading(true);
    setFailure(null);
    try {
      const answer = await controller.call('read_logic_proof', { notebookId, proofRef: { proofId: read.ref.proofId, versionId: next } });
      const version = readProof(answer);
      if (version) setEarlier((list) => (list.some((entry) => entry.ref.versionId === version.ref.versionId) ? list : [...list, version]));
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setLoading(false);
    }
  };

  if (!opened) {
    return (
      <section className="logic-versions" aria-label={words.versions}>
        {read.parentVersionId ? (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              setOpened(true);
              void loadEarlier();
            }}
          >
            {words.showVersions}
          </Button>
        ) : (
          <p className="muted">{words.firstVersion}</p>
        )}
      </section>
    );
  }
  return (
    <section className="logic-versions" aria-label={words.versions}>
      <p className="nb-eyebrow">{words.versions}</p>
      <ol className="logic-version-list">
        {earlier.map((version, index) => (
          <li key={version.ref.versionId} data-version-id={version.ref.versionId}>
            <p>
              <strong>{words.versionsBack(index + 1)}</strong> · {version.title} · {words.lineCount(lineNumbers(version.root).size)}
            </p>
            <CheckOfVersion read={version} />
            <Button size="sm" variant="ghost" onClick={() => setShownLines(shownLines === version.ref.versionId ? null : version.ref.versionId)}>
              {shownLines === version.ref.versionId ? words.hideLines : words.showLines}
            </Button>
            {shownLines === version.ref.versionId ? <VersionLines read={version} /> : null}
          </li>
        ))}
      </ol>
      {next ? (
        <Button size="sm" variant="ghost" busy={loading} onClick={() => void loadEarlier()}>
          {words.earlierVersion}
        </Button>
      ) : !loading ? (
        <p className="muted">{words.noEarlierVersion}</p>
      ) : null}
      <FailureLine text={failure} />
    </section>
  );
}
