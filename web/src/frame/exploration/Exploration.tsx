// The visual exploration: a scripted walk through a living notebook around
// p(x) = x² + 2x + c, with a structure studio, discoveries and a journal.
// It needs no back end; what the visitor makes stays in local storage.
import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent } from 'react';
import { MathText } from '../../math/MathText';
import { spokenLatex } from '../../notation';
import { readLocal, writeLocal } from '../../storage/guarded';
import { useColorMode } from '../../storage/use-color-mode';
import { appWords as words, spokenMathWords } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import { Dialog } from '../Dialog';
import { NavigationBar } from '../NavigationBar';
import { PanelDivider } from '../PanelDivider';
import { usePageHistory, type FramePage } from '../hooks';
import { useWorkspaceLayout } from '../workspace-layout';
import {
  C_RANGE,
  K_MAX,
  LEGACY_INK_KEY,
  NOTES_KEY,
  PATTERN_NOTE,
  PROOF_LAST_STEP,
  REPLY_DELAY_MS,
  SWEEP,
  TABLE_SIZE,
  exportJournal,
  filterJournal,
  formatNumber,
  freshInvestigation,
  investigationFromEntry,
  journalEntries,
  newId,
  readNotes,
  rootsText,
  roundC,
  scriptedReply,
  star,
  sweepValue,
  switchInvestigation,
  typedCValue,
  writeArchive,
  type ExplorationLens,
  type Investigation,
  type JournalEntry,
  type ReplyAction,
} from './investigation';
import { InkPad } from './InkPad';
import { useOpenedArchive } from './use-opened-archive';
import { useProofPlay } from './use-proof-play';
import { useStatusLine } from './use-status-line';
import '../../notebook/notebook.css';
import './exploration.css';

type DialogName = 'capture' | 'interpret' | 'compare' | 'proof' | 'meaning' | 'save' | 'pattern' | 'type' | 'about';

const LENSES: ExplorationLens[] = ['graph', 'forms', 'roots', 'geometry', 'connections'];
const FILTERS = ['All ideas', 'Patterns', 'Structures', 'Questions'] as const;
const SUGGESTIONS = ['Give me a hint', 'Why do the roots disappear?', 'Show another perspective'];
const TOUR: [FramePage, string][] = [
  ['desk', 'Next: bring your work'],
  ['workspace', 'Next: explore the lenses'],
  ['workspace', 'Next: think together'],
  ['workspace', 'Next: make a new rule'],
  ['studio', 'Next: discover'],
  ['discover', 'Next: return to the story'],
  ['journal', 'Finish the walkthrough'],
];

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function FamilyGraph({ c, domain, small = false }: { c: number; domain: 'real' | 'complex'; small?: boolean }) {
  const width = small ? 220 : 560;
  const height = small ? 160 : 300;
  const x = (value: number) => ((value + 4) / 6) * width;
  const y = (value: number) => height - ((value + 3) / 9) * height;
  const points = Array.from({ length: 121 }, (_, i) => -4 + i / 20)
    .map((at) => `${x(at).toFixed(1)},${y(at * at + 2 * at + c).toFixed(1)}`)
    .join(' ');
  const roots = c <= 1 ? [-1 - Math.sqrt(1 - c), -1 + Math.sqrt(1 - c)] : [];
  return (
    <svg viewBox={`0 0 ${width} ${height}`} className="family-graph" role="img" aria-label={words.graphLabel(formatNumber(c), domain)}>
      <line x1={0} x2={width} y1={y(0)} y2={y(0)} className="graph-axis" />
      <line x1={x(0)} x2={x(0)} y1={0} y2={height} className="graph-axis" />
      <polyline points={points} className="graph-curve" fill="none" />
      {roots.map((root, index) => (
        <circle key={index} cx={x(root)} cy={y(0)} r={5} className="family-root" />
      ))}
      <circle cx={x(-1)} cy={y(c - 1)} r={4} className="family-vertex" />
    </svg>
  );
}

export interface ExplorationProps {
  initialPage?: FramePage;
  onExitExploration?: () => void;
}

export function Exploration({ initialPage = 'desk', onExitExploration }: ExplorationProps) {
  const { archive, setArchive, blocked, unreadable } = useOpenedArchive();
  const [notes, setNotes] = useState(() => readNotes(readLocal(NOTES_KEY)));
  const history = usePageHistory(initialPage);
  const layout = useWorkspaceLayout();
  const { colorMode, toggleColorMode } = useColorMode();
  const [dialog, setDialog] = useState<DialogName | null>(null);
  const { status, storageShown, showStatus, showStorage, storageWritten } = useStatusLine();
  const [tour, setTour] = useState<number | null>(null);
  const [replyPending, setReplyPending] = useState(false);
  const [sweeping, setSweeping] = useState(false);
  const [search, setSearch] = useState('');
  const [saveName, setSaveName] = useState('');
  const [typed, setTyped] = useState('');
  const open = useRef(archive.current);
  open.current = archive.current;
  const investigation = archive.current;
  const stageExpression = `p(x) = x^2 + 2x + ${investigation.c < 0 ? `(${investigation.c})` : investigation.c}`;
  const page = history.page;

  // Every change of the open investigation is written; a failure keeps it
  // open and says so once, until a save succeeds again.
  useEffect(() => {
    if (blocked) return;
    if (writeArchive(archive)) {
      storageWritten();
    } else if (!storageShown) {
      showStorage();
    }
  }, [archive, blocked]);

  useEffect(() => {
    document.title = page === 'desk' ? words.deskDocumentTitle : `${page === 'workspace' ? investigation.title : capitalised(page)} · Kelvra`;
    window.scrollTo?.(0, 0);
    setSweeping(false);
  }, [page, investigation.title]);

  const update = useCallback((patch: Partial<Investigation>) => {
    setArchive((current) => ({ ...current, current: { ...current.current, ...patch } }));
  }, []);

  const setC = useCallback(
    (value: number) => setArchive((current) => ({ ...current, current: { ...current.current, previousC: current.current.c, c: roundC(value) } })),
    [],
  );

  // Opening another investigation first keeps the open one; refused while
  // storage cannot take it.
  const openInvestigation = useCallback(
    (next: Investigation): boolean => {
      if (blocked) {
        showStorage();
        return false;
      }
      const switched = switchInvestigation(archive, next);
      if (!writeArchive(switched)) {
        showStorage();
        return false;
      }
      setSweeping(false);
      setArchive(switched);
      return true;
    },
    [archive, blocked, showStorage],
  );

  // The sweep of c from −1 to 3.
  useEffect(() => {
    if (!sweeping) return;
    const started = performance.now();
    let frame = requestAnimationFrame(function tick(now) {
      const elapsed = now - started;
      setC(sweepValue(elapsed));
      if (elapsed >= SWEEP.ms) setSweeping(false);
      else frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [sweeping, setC]);
  useEffect(() => setSweeping(false), [investigation.id]);

  // The proof plays one step at a time until its last step.
  const [playing, setPlaying] = useProofPlay(dialog === 'proof', investigation.proofStep, update);

  const navigate = useCallback(
    (target: FramePage) => {
      if (target === 'desk' && onExitExploration) {
        if (blocked || !writeArchive(archive)) {
          showStorage();
          return;
        }
        onExitExploration();
        return;
      }
      if (target === 'studio' || target === 'discover' || target === 'workspace') update({ page: target });
      history.navigate(target);
    },
    [archive, blocked, history, onExitExploration, showStorage, update],
  );

  const act = (action: ReplyAction | null) => {
    if (action === 'complex') update({ domain: 'complex', lens: 'roots', ...(investigation.c <= 1 ? { previousC: investigation.c, c: 2 } : {}) });
    if (action === 'proof') {
      update({ proofStep: 0 });
      setDialog('proof');
    }
    if (action === 'compare') setDialog('compare');
    if (action === 'studio') navigate('studio');
  };

  const [lastAction, setLastAction] = useState<ReplyAction | null>(null);
  const ask = (text: string) => {
    if (text.trim() === '' || replyPending) return;
    const asked = investigation.id;
    setArchive((current) => ({
      ...current,
      current: { ...current.current, question: '', messages: [...current.current.messages, { role: 'user', text }] },
    }));
    setReplyPending(true);
    setTimeout(() => {
      setReplyPending(false);
      if (open.current.id !== asked) return;
      const reply = scriptedReply(text, open.current.c, open.current.domain);
      setLastAction(reply.action);
      setArchive((current) =>
        current.current.id === asked
          ? { ...current, current: { ...current.current, messages: [...current.current.messages, { role: 'tutor', text: reply.text }] } }
          : current,
      );
    }, REPLY_DELAY_MS);
  };

  const startThinking = () => {
    if (!openInvestigation(freshInvestigation())) return;
    navigate('workspace');
    void layout.revealSource();
    if (!layout.compact) void layout.revealCompanion();
  };

  const takePages = (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])].filter((file) => file.type.startsWith('image/'));
    event.target.value = '';
    if (files.length === 0) {
      showStatus(words.chooseImages);
      return;
    }
    for (const file of files) {
      const reader = new FileReader();
      reader.onload = () =>
        setArchive((current) => ({
          ...current,
          current: {
            ...current.current,
            sourceMode: 'pages',
            sources: [...current.current.sources, { id: newId(), name: file.name, url: String(reader.result) }],
          },
        }));
      reader.onerror = () => showStatus(words.imageUnreadable);
      reader.readAsDataURL(file);
    }
    setDialog(null);
  };

  const entries = useMemo(() => journalEntries(archive, notes), [archive, notes]);

  const openEntry = (entry: JournalEntry) => {
    const stored = [archive.current, ...archive.snapshots].find((candidate) => candidate.id === entry.id);
    const next = stored ?? investigationFromEntry(entry);
    if (!openInvestigation(next)) return;
    history.navigate(next.page === 'studio' ? 'studio' : next.page === 'discover' ? 'discover' : 'workspace');
    if (entry.kind === 'pattern') setDialog('pattern');
  };

  const keepConjecture = () => {
    const note: JournalEntry = {
      id: newId(),
      name: PATTERN_NOTE.name,
      c: investigation.c,
      domain: investigation.domain,
      question: PATTERN_NOTE.question,
      date: PATTERN_NOTE.date,
      kind: 'pattern',
      k: investigation.k,
      sources: [],
      ink: [],
      messages: [],
    };
    const next = [note, ...notes];
    setNotes(next);
    const text = JSON.stringify(next);
    writeLocal(NOTES_KEY, text);
    showStatus(readLocal(NOTES_KEY) === text ? words.conjectureAdded : words.conjectureSessionOnly);
  };

  const exportAll = () => {
    const text = exportJournal(entries, archive, {
      ink: readLocal(LEGACY_INK_KEY),
      notes: readLocal(NOTES_KEY),
      unreadableArchive: unreadable,
    });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    link.download = 'kelvra-journal.json';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    showStatus(words.journalExported);
  };

  const openSave = () => {
    setSaveName(page === 'studio' ? `A different addition · k = ${investigation.k}` : investigation.title);
    setDialog('save');
  };

  const confirmSave = () => {
    const name = saveName.trim();
    if (!name) return;
    update({ title: name });
    setDialog(null);
    showStatus(words.keptInJournal);
  };

  const onTour = () => {
    setTour(0);
    history.navigate(TOUR[0][0]);
  };
  const nextTourStep = () => {
    if (tour === null) return;
    if (tour >= TOUR.length - 1) {
      setTour(null);
      return;
    }
    setTour(tour + 1);
    navigate(TOUR[tour + 1][0]);
  };

  const roots = rootsText(investigation.c);
  const sourceDivider = layout.divider('source');
  const companionDivider = layout.divider('companion');

  return (
    <div className={cn('app exploration', `composition-${layout.composition}`)}>
      <NavigationBar
        page={page}
        navigate={navigate}
        canGoBack={onExitExploration ? true : history.canGoBack}
        canGoForward={onExitExploration ? false : history.canGoForward}
        goBack={onExitExploration ?? history.goBack}
        goForward={history.goForward}
        colorMode={colorMode}
        toggleColorMode={toggleColorMode}
        onTour={onTour}
        onAbout={() => setDialog('about')}
        sourceVisible={layout.sourceVisible}
        companionVisible={layout.companionVisible}
        onToggleSource={layout.toggleSource}
        onToggleCompanion={layout.toggleCompanion}
        onCompare={() => setDialog('compare')}
        onSave={openSave}
        onResetLayout={() => void layout.reset()}
        notebookTitle={investigation.title}
      />
      {status ? (
        <div className="toast nb-toast" role="status">
          {status}
        </div>
      ) : null}
      {tour !== null ? (
        <div className="tour-step" role="region" aria-label={words.walkthrough}>
          <span>{words.tourStep(tour + 1, TOUR.length)}</span>
          <Button size="sm" onClick={nextTourStep}>
            {TOUR[tour][1]}
          </Button>
        </div>
      ) : null}

      {page === 'desk' ? (
        <main className="nb-desk">
          <section className="desk-welcome">
            <p className="nb-eyebrow">{words.deskEyebrow}</p>
            <h1>{words.deskHeading}</h1>
            <p className="desk-lead">{words.deskLead}</p>
            <Button onClick={startThinking}>{words.startThinking}</Button>
          </section>
          <button type="button" className="desk-card" onClick={() => navigate('workspace')}>
            <span className="nb-eyebrow">{words.continueInvestigation}</span>
            <span className="desk-card-title">{investigation.title}</span>
          </button>
        </main>
      ) : null}

      {page === 'workspace' ? (
        <main className={cn('workspace', layout.compact && 'workspace-compact')} style={layout.style}>
          {layout.sourceVisible ? (
            <aside id="source-panel" aria-labelledby="exploration-source" className={cn('workspace-source', layout.compact && 'workspace-drawer workspace-drawer-source')}>
              <div className="workspace-pane-body">
                <h2 id="exploration-source" className="panel-heading">
                  {words.originalThought}
                </h2>
                <div role="tablist" aria-label={words.sourceMode} className="composition-tabs">
                  {(['ink', 'pages'] as const).map((mode) => (
                    <button
                      key={mode}
                      type="button"
                      role="tab"
                      aria-selected={investigation.sourceMode === mode}
                      className={cn('composition-tab', investigation.sourceMode === mode && 'composition-tab-selected')}
                      onClick={() => update({ sourceMode: mode })}
                    >
                      {mode === 'ink' ? words.writing : words.pages(investigation.sources.length)}
                    </button>
                  ))}
                </div>
                {investigation.sourceMode === 'ink' ? (
                  <InkPad ink={investigation.ink} sample={investigation.sampleWriting} onStroke={(path) => update({ ink: [...investigation.ink, path] })} />
                ) : investigation.sources.length > 0 ? (
                  <figure className="source-page">
                    <img src={investigation.sources[Math.min(investigation.sourceIndex, investigation.sources.length - 1)].url} alt={investigation.sources[0].name} />
                  </figure>
                ) : (
                  <p className="muted">{words.noPagesYet}</p>
                )}
                <div className="transcription-actions">
                  <Button variant="outline" size="sm" onClick={() => setDialog('capture')}>
                    {words.bringPages}
                  </Button>
                  <Button variant="ghost" size="sm" onClick={() => setDialog('interpret')}>
                    {words.interpret}
                  </Button>
                </div>
              </div>
            </aside>
          ) : null}
          {!layout.compact && layout.sourceVisible ? (
            <div className="workspace-track workspace-track-source">
              <PanelDivider {...sourceDivider} />
            </div>
          ) : null}
          <section id="math-stage" aria-label={words.stage} className="workspace-stage">
            <div className="workspace-pane-body stage-body">
              <p className="nb-eyebrow">{words.family}</p>
              <h1 className="stage-expression" aria-label={spokenLatex(stageExpression, spokenMathWords)}>
                <MathText text={stageExpression} />
              </h1>
              <div role="tablist" aria-label={words.lensesLabel} className="lens-tabs">
                {LENSES.map((lens) => (
                  <button
                    key={lens}
                    type="button"
                    role="tab"
                    aria-selected={investigation.lens === lens}
                    className={cn('lens-tab', investigation.lens === lens && 'lens-tab-selected')}
                    onClick={() => update({ lens })}
                  >
                    {words.lenses[lens]}
                  </button>
                ))}
              </div>
              <div className="lens-panel">
                {investigation.lens === 'graph' || investigation.lens === 'geometry' ? <FamilyGraph c={investigation.c} domain={investigation.domain} /> : null}
                {investigation.lens === 'forms' ? (
                  <div className="lens-forms">
                    <MathText text={`x^2 + 2x + c = (x + 1)^2 + c - 1`} display />
                  </div>
                ) : null}
                {investigation.lens === 'roots' ? (
                  <p>
                    {investigation.domain === 'complex' && investigation.c > 1
                      ? `−1 ± ${formatNumber(Math.sqrt(investigation.c - 1))}i`
                      : roots.join(words.and)}
                  </p>
                ) : null}
                {investigation.lens === 'connections' ? (
                  <Button variant="outline" size="sm" onClick={() => setDialog('meaning')}>
                    {words.meaning}
                  </Button>
                ) : null}
              </div>
              <div className="parameter-panel">
                <label className="slider-label">
                  <span>c = {formatNumber(investigation.c)}</span>
                  <input
                    type="range"
                    min={C_RANGE.min}
                    max={C_RANGE.max}
                    step={C_RANGE.step}
                    value={investigation.c}
                    onChange={(event) => setC(Number(event.target.value))}
                  />
                </label>
                <div className="parameter-steps">
                  <Button variant="secondary" size="sm" onClick={() => setSweeping((on) => !on)}>
                    {sweeping ? words.stopSweep : words.sweep}
                  </Button>
                  <Button variant="outline" size="sm" onClick={() => setDialog('type')}>
                    {words.typeC}
                  </Button>
                  <Button variant="outline" size="sm" onClick={() => update({ domain: investigation.domain === 'real' ? 'complex' : 'real' })}>
                    {investigation.domain === 'real' ? 'ℝ' : 'ℂ'}
                  </Button>
                </div>
                <p className="muted">
                  {words.roots}: {roots.join(words.and)}
                </p>
              </div>
            </div>
          </section>
          {!layout.compact && layout.companionVisible ? (
            <div className="workspace-track workspace-track-companion">
              <PanelDivider {...companionDivider} />
            </div>
          ) : null}
          {layout.companionVisible ? (
            <aside id="companion-panel" aria-label={words.companion} className={cn('workspace-companion', layout.compact && 'workspace-drawer workspace-drawer-companion')}>
              <div className="workspace-pane-body companion-body">
                <ol className="chat">
                  {investigation.messages.map((message, index) => (
                    <li key={index} className={`chat-${message.role}`}>
                      {message.text}
                    </li>
                  ))}
                </ol>
                {lastAction && !replyPending ? (
                  <Button variant="outline" size="sm" onClick={() => act(lastAction)}>
                    {words.actions[lastAction]}
                  </Button>
                ) : null}
                <div className="suggestions">
                  {SUGGESTIONS.map((suggestion) => (
                    <Button key={suggestion} variant="ghost" size="sm" busy={replyPending} onClick={() => ask(suggestion)}>
                      {suggestion}
                    </Button>
                  ))}
                </div>
                <form
                  className="exact-form"
                  onSubmit={(event) => {
                    event.preventDefault();
                    ask(investigation.question);
                  }}
                >
                  <label>
                    <span>{words.askCompanion}</span>
                    <input type="text" value={investigation.question} onChange={(event) => update({ question: event.target.value })} />
                  </label>
                  <Button type="submit" size="sm" busy={replyPending} disabled={investigation.question.trim() === ''}>
                    {words.send}
                  </Button>
                </form>
              </div>
            </aside>
          ) : null}
          {layout.compact && layout.drawer ? <button type="button" className="workspace-scrim" aria-label={words.closePanel} onClick={layout.closeDrawer} /> : null}
        </main>
      ) : null}

      {page === 'studio' ? (
        <main className="nb-journal studio">
          <h1>{words.studioHeading}</h1>
          <p>
            <MathText text={`a \\star b = (a + b + ${investigation.k}) \\bmod 5`} />
          </p>
          <label className="slider-label">
            <span>k = {investigation.k}</span>
            <input type="range" min={0} max={K_MAX} step={1} value={investigation.k} onChange={(event) => update({ k: Number(event.target.value) })} />
          </label>
          <div className="parameter-steps">
            {Array.from({ length: K_MAX + 1 }, (_, k) => (
              <Button key={k} size="sm" variant={k === investigation.k ? 'default' : 'outline'} onClick={() => update({ k })}>
                k = {k}
              </Button>
            ))}
          </div>
          <table className="star-table">
            <tbody>
              {Array.from({ length: TABLE_SIZE }, (_, a) => (
                <tr key={a}>
                  {Array.from({ length: TABLE_SIZE }, (_, b) => {
                    const value = star(a, b, investigation.k);
                    const zero = a === (TABLE_SIZE - investigation.k) % TABLE_SIZE;
                    const selected = investigation.tableSelection[0] === a && investigation.tableSelection[1] === b;
                    return (
                      <td key={b}>
                        <button
                          type="button"
                          aria-label={`${a} star ${b} equals ${value}`}
                          aria-pressed={selected}
                          className={cn('star-cell', zero && 'star-zero', selected && 'star-selected')}
                          onClick={() => update({ tableSelection: [a, b] })}
                        >
                          {value}
                        </button>
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
          <p role="status">
            {`${investigation.tableSelection[0]} ⋆ ${investigation.tableSelection[1]} = (${investigation.tableSelection[0]} + ${investigation.tableSelection[1]} + ${investigation.k}) mod 5 = ${star(investigation.tableSelection[0], investigation.tableSelection[1], investigation.k)}`}
          </p>
        </main>
      ) : null}

      {page === 'discover' ? (
        <main className="nb-journal discover">
          <h1>{words.discoverHeading}</h1>
          <div role="tablist" aria-label={words.filters} className="composition-tabs">
            {FILTERS.map((filter) => (
              <button
                key={filter}
                type="button"
                role="tab"
                aria-selected={investigation.discoveryFilter === filter}
                className={cn('composition-tab', investigation.discoveryFilter === filter && 'composition-tab-selected')}
                onClick={() => update({ discoveryFilter: filter })}
              >
                {filter}
              </button>
            ))}
          </div>
          <div className={cn('discover-cards', investigation.discoveryRound % 2 === 1 && 'discover-cards-turned')}>
            {words.cards
              .filter((card) => investigation.discoveryFilter === 'All ideas' || card.filter === investigation.discoveryFilter)
              .map((card) => (
                <button key={card.title} type="button" className="desk-card" onClick={() => card.filter === 'Patterns' && setDialog('pattern')}>
                  <span className="nb-eyebrow">{card.filter}</span>
                  <span className="desk-card-title">{card.title}</span>
                </button>
              ))}
          </div>
          <Button
            variant="outline"
            onClick={() => {
              update({ discoveryRound: investigation.discoveryRound + 1 });
              showStatus(words.newAngle);
            }}
          >
            {words.anotherAngle}
          </Button>
        </main>
      ) : null}

      {page === 'journal' ? (
        <main className="nb-journal">
          <header className="journal-head">
            <h1>{words.journalHeading}</h1>
            <input
              type="search"
              className="journal-search"
              aria-label={words.findAThought}
              placeholder={words.findAThought}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            <Button variant="outline" size="sm" onClick={exportAll}>
              {words.exportJournal}
            </Button>
          </header>
          <ol className="journal-list">
            {filterJournal(entries, search).map((entry) => (
              <li key={entry.id} className="journal-record">
                <span className="journal-position">{entry.date}</span>
                <div className="journal-body">
                  <h2>
                    <button type="button" className="journal-open" onClick={() => openEntry(entry)}>
                      {entry.name}
                    </button>
                  </h2>
                  <p className="journal-question">{entry.question}</p>
                </div>
              </li>
            ))}
          </ol>
        </main>
      ) : null}

      <Dialog open={dialog === 'capture'} onOpenChange={(open) => !open && setDialog(null)} title={words.bringPages} description={words.bringPagesLead}>
        <label className="field">
          <span>{words.camera}</span>
          <input type="file" accept="image/*" capture="environment" onChange={takePages} />
        </label>
        <label className="field">
          <span>{words.library}</span>
          <input type="file" accept="image/*" multiple onChange={takePages} />
        </label>
      </Dialog>
      <Dialog open={dialog === 'interpret'} onOpenChange={(open) => !open && setDialog(null)} title={words.interpret}>
        <MathText text="p(x) = x^2 + 2x + c" display />
        <p>{words.interpretLead}</p>
      </Dialog>
      <Dialog open={dialog === 'compare'} onOpenChange={(open) => !open && setDialog(null)} title={words.compareHeading} wide>
        <div className="compare-cases">
          {[0, 1, 2].map((c) => (
            <section key={c} className="compare-case">
              <h3>c = {c}</h3>
              <FamilyGraph c={c} domain={investigation.domain} small />
              <p>{rootsText(c).join(words.and)}</p>
            </section>
          ))}
        </div>
      </Dialog>
      <Dialog
        open={dialog === 'proof'}
        onOpenChange={(open) => !open && setDialog(null)}
        title={words.proofHeading}
        footer={
          <Button
            onClick={() => {
              if (investigation.proofStep >= PROOF_LAST_STEP) update({ proofStep: 0 });
              setPlaying((on) => !on);
            }}
          >
            {playing ? words.pause : words.play}
          </Button>
        }
      >
        <ol className="proof-steps">
          {words.proofSteps.map((text, index) => (
            <li key={index} className={cn(index <= investigation.proofStep ? 'proof-shown' : 'proof-hidden')}>
              <MathText text={text} />
            </li>
          ))}
        </ol>
      </Dialog>
      <Dialog open={dialog === 'meaning'} onOpenChange={(open) => !open && setDialog(null)} title={words.meaning}>
        <p>{words.meaningLead}</p>
      </Dialog>
      <Dialog
        open={dialog === 'save'}
        onOpenChange={(open) => !open && setDialog(null)}
        title={words.keepHeading}
        footer={
          <Button type="submit" form="keep-form" disabled={saveName.trim() === ''}>
            {words.keep}
          </Button>
        }
      >
        <form
          id="keep-form"
          onSubmit={(event) => {
            event.preventDefault();
            confirmSave();
          }}
        >
          <label className="field">
            <span>{words.name}</span>
            <input type="text" value={saveName} onChange={(event) => setSaveName(event.target.value)} />
          </label>
        </form>
      </Dialog>
      <Dialog
        open={dialog === 'pattern'}
        onOpenChange={(open) => !open && setDialog(null)}
        title={words.patternHeading}
        footer={<Button onClick={keepConjecture}>{words.keepConjecture}</Button>}
      >
        <div className="squares">
          {[1, 2, 3, 4].map((n) => (
            <svg key={n} viewBox="0 0 48 48" className="square-figure" aria-hidden="true">
              {Array.from({ length: n * n }, (_, i) => (
                <rect key={i} x={(i % n) * 10 + 2} y={Math.floor(i / n) * 10 + 2} width={8} height={8} className={Math.max(i % n, Math.floor(i / n)) === n - 1 ? 'square-layer' : 'square-core'} />
              ))}
            </svg>
          ))}
        </div>
        <p>{words.patternLead}</p>
      </Dialog>
      <Dialog open={dialog === 'type'} onOpenChange={(open) => !open && setDialog(null)} title={words.typeC}>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            const value = typedCValue(typed);
            if (value === null) return;
            setC(value);
            update({ typedC: typed });
            navigate('workspace');
            setDialog(null);
          }}
        >
          <label className="field">
            <span>c</span>
            <input type="text" value={typed} onChange={(event) => setTyped(event.target.value)} />
          </label>
        </form>
      </Dialog>
      <Dialog open={dialog === 'about'} onOpenChange={(open) => !open && setDialog(null)} title={words.aboutHeading}>
        <p>{words.aboutLead}</p>
      </Dialog>
    </div>
  );
}

export default Exploration;
