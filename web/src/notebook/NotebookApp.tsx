// The notebook interface: its pages, the navigation between them, the
// rename, help and about dialogs, messages, and undo and redo.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Dialog } from '../frame/Dialog';
import { Exploration } from '../frame/exploration/Exploration';
import { NotationProvider } from '../math/MathText';
import { NavigationBar } from '../frame/NavigationBar';
import { useCompositionGuard, type FramePage } from '../frame/hooks';
import { WorkspaceLayoutProvider, useWorkspaceLayout } from '../frame/workspace-layout';
import { useColorMode } from '../storage/use-color-mode';
import { currentLocale, notationOf } from '../texts/locales';
import { notebookAppWords as words, notebookLanguageOf, useNotebookWords } from '../texts/notebook-words';
import { Button, cn } from '../ui/button';
import { newUuid } from '../bridge/ids';
import { ExportLine, useNotebookExport } from './export';
import { Desk, Journal, type NotebookListSummary } from './pages';
import type { CaptureEntry } from './pages/CaptureDialog';
import { useRouteHistory, type ExampleEntry, type Lens, type Route } from './routes';
import { NotebookProvider } from './notebook-context';
import { useNotebookController } from './use-notebook-controller';
import { RenameDialog } from './RenameDialog';
import { Workspace, type WorkspaceHandle } from './Workspace';
import { focusWhenShown } from '../frame/focus-when-shown';
import './notebook.css';

// A confirmation stays this long.
export const TOAST_MS = 4500;

const EDITABLE = 'input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="dialog"]';

// The new page's heading takes the focus once it is drawn, and again if the
// page draws it anew as its layout settles (a narrow window measured).
let pageStart: (() => void) | null = null;
function focusPageStart(): void {
  pageStart?.();
  pageStart = focusWhenShown(
    () => document.querySelector<HTMLElement>('main h1') ?? document.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]'),
  );
}

// The notebook's mathematics, written by the program in the source notation,
// is shown in the notation of the page's locale.
export default function NotebookApp() {
  useEffect(() => {
    document.documentElement.lang = notebookLanguageOf(currentLocale());
  }, []);
  return (
    <NotationProvider notation={notationOf(currentLocale())}>
      <NotebookScreens />
    </NotationProvider>
  );
}

function NotebookScreens() {
  const { colorMode, toggleColorMode } = useColorMode();
  const controller = useNotebookController();
  const routes = useRouteHistory(newUuid);
  const layout = useWorkspaceLayout();
  const workspace = useRef<WorkspaceHandle | null>(null);
  const intents = useRef(0);
  const [creating, setCreating] = useState(false);
  const [toast, setToast] = useState<string | null>(null);
  const [renameOpen, setRenameOpen] = useState(false);
  const [infoOpen, setInfoOpen] = useState<'help' | 'about' | null>(null);
  const [compareOpen, setCompareOpen] = useState(false);
  const [lastNotebookId, setLastNotebookId] = useState<string | null>(null);
  const [summaries, setSummaries] = useState<Map<string, NotebookListSummary>>(new Map());
  // The page capture that a start from the desk opens in the new notebook.
  const [captureRequest, setCaptureRequest] = useState<{ notebookId: string; entry: CaptureEntry } | null>(null);
  const composition = useCompositionGuard();
  const route = routes.route;
  const notebookId = route.page === 'workspace' ? route.notebookId : null;
  const view = notebookId ? controller.viewOf(notebookId) : null;
  const openNotebook = useMemo(() => (notebookId ? { controller, notebookId } : null), [controller, notebookId]);
  const title = view?.notebook.title ?? '';

  useEffect(() => {
    controller.setCurrent(notebookId);
    if (notebookId) setLastNotebookId(notebookId);
  }, [controller, notebookId]);

  const notebookExport = useNotebookExport({
    call: controller.call,
    flush: () => controller.flushForLeaving(),
    newId: newUuid,
    now: () => new Date(),
    onSaved: setToast,
    onFailure: (failure) => controller.showFailure(failure),
  });
  const exportSettled = notebookExport.settled;

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  useEffect(() => {
    if (route.page === 'example') return;
    const name = route.page === 'workspace' ? title || words.anInvestigation : route.page === 'journal' ? words.journalTitle : words.deskTitle;
    document.title = words.documentTitle(name);
  }, [route.page, title]);

  // The journal's summaries follow the list of notebooks while the
  // workspace is not shown; failures wait for the next change.
  const listKey = controller.notebooks.map((entry) => `${entry.id}:${entry.revision}`).join(',');
  useEffect(() => {
    if (route.page === 'workspace') return;
    let live = true;
    controller.call('list_notebook_summaries').then(
      (answer) => {
        if (!live || !Array.isArray(answer)) return;
        setSummaries(new Map(answer.map((entry) => [entry.notebook.id, entry])));
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [controller, listKey, route.page]);

  const go = useCallback(
    async (target: Route, move?: number) => {
      const intent = ++intents.current;
      try {
        await exportSettled();
        await controller.flushForLeaving();
        if (target.page === 'workspace') {
          const fetched = await controller.prepareOpen(target.notebookId);
          if (intent !== intents.current) return;
          await controller.flushForLeaving();
          if (intent !== intents.current) return;
          controller.adoptPrepared(fetched);
          controller.setError(null);
        }
        if (intent !== intents.current) return;
        if (move !== undefined) routes.move(move);
        else routes.commit(target);
        focusPageStart();
      } catch (failure) {
        if (intent === intents.current) controller.showFailure(failure);
      }
    },
    [controller, exportSettled, routes],
  );

  const creatingRef = useRef(false);
  const create = useCallback(async (capture?: CaptureEntry) => {
    // A second start while one is running is ignored.
    if (creatingRef.current) return;
    creatingRef.current = true;
    setCreating(true);
    const intent = ++intents.current;
    try {
      await controller.flushForLeaving();
      const answer = await controller.call('create_notebook', {
        commandId: newUuid(),
        title: useNotebookWords.untitledInvestigation,
        notation: notationOf(currentLocale()),
      });
      const overtaken = intent !== intents.current;
      const created = controller.adoptPrepared(answer, !overtaken);
      void controller.refreshList().catch(() => {});
      if (!overtaken) {
        controller.setError(null);
        if (capture) setCaptureRequest({ notebookId: created.notebook.id, entry: capture });
        routes.commit({ page: 'workspace', notebookId: created.notebook.id, lens: 'graph' });
        if (!capture) focusPageStart();
      }
    } catch (failure) {
      controller.showFailure(failure);
    } finally {
      creatingRef.current = false;
      setCreating(false);
    }
  }, [controller, routes]);

  const open = useCallback((id: string) => void go({ page: 'workspace', notebookId: id, lens: 'graph' }), [go]);

  const openExample = useCallback(
    (entry: ExampleEntry) => void go({ page: 'example', entry, returnEntryId: routes.entryId }),
    [go, routes.entryId],
  );

  const navigate = useCallback(
    (page: FramePage) => {
      if (page === 'desk') void go({ page: 'desk' });
      else if (page === 'journal') void go({ page: 'journal' });
      else if (page === 'discover' || page === 'studio') openExample(page);
      else if (page === 'workspace') {
        if (route.page === 'workspace') return;
        if (lastNotebookId) open(lastNotebookId);
        else void create();
      }
    },
    [create, go, lastNotebookId, open, openExample, route.page],
  );

  const goBy = (by: number) => {
    const target = routes.routeAt(by);
    if (target) void go(target, by);
  };

  const setLens = useCallback(
    (lens: Lens) => {
      if (route.page === 'workspace') routes.replace({ ...route, lens });
    },
    [route, routes],
  );

  const draftDirty = notebookId ? (controller.draft(notebookId, 'expression')?.dirty ?? false) : false;
  const canUndo = Boolean(view?.editing.undo);
  const canRedo = Boolean(view?.editing.redo) && !draftDirty;

  const undo = useCallback(() => {
    workspace.current?.stopAnimation();
    // Ink still waiting to save would be undone out of order.
    void controller
      .flushInk()
      .then(() => controller.mutate('undo_edit', {}))
      .catch((failure) => controller.showFailure(failure));
  }, [controller]);

  const redo = useCallback(() => {
    workspace.current?.stopAnimation();
    // Ink still waiting to save would be undone out of order.
    void controller
      .flushInk()
      .then(() => controller.mutate('redo_edit', {}))
      .catch((failure) => controller.showFailure(failure));
  }, [controller]);

  const clearThought = useCallback(() => {
    workspace.current?.endPreview();
    void controller
      .flushInk()
      .then(() => controller.mutate('clear_thought', {}))
      .catch((failure) => controller.showFailure(failure));
  }, [controller]);

  // Ctrl or Cmd with Z undoes, with Shift redoes; Ctrl with Y redoes. Keys
  // typed into a field or a dialog belong there.
  useEffect(() => {
    if (route.page !== 'workspace') return;
    const onKey = (event: KeyboardEvent) => {
      if (event.altKey || composition.isComposing(event)) return;
      const target = event.target as Element | null;
      if (target instanceof Element && target.closest(EDITABLE)) return;
      if ((target as HTMLElement | null)?.isContentEditable) return;
      const key = event.key.toLowerCase();
      const command = event.ctrlKey || event.metaKey;
      if (command && key === 'z' && !event.shiftKey && canUndo) {
        event.preventDefault();
        undo();
      } else if (((command && key === 'z' && event.shiftKey) || (event.ctrlKey && !event.metaKey && key === 'y')) && canRedo) {
        event.preventDefault();
        redo();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [route.page, canUndo, canRedo, undo, redo, composition]);

  const rename = async (name: string): Promise<boolean> => {
    try {
      await controller.mutate('rename_notebook', { title: name });
      setToast(words.investigationNamed);
      return true;
    } catch {
      return false;
    }
  };

  const renameFromJournal = async (id: string) => {
    await go({ page: 'workspace', notebookId: id, lens: 'graph' });
    if (controller.currentId === id || controller.viewOf(id)) setRenameOpen(true);
  };

  const framePage: FramePage = route.page === 'example' ? route.entry : route.page;
  const returnRoute =
    route.page === 'example' ? (routes.entries.find((entry) => entry.id === route.returnEntryId)?.route ?? { page: 'desk' as const }) : null;
  const latest = controller.notebooks[0] ?? null;
  const providers = controller.providers;
  const onWorkspace = route.page === 'workspace' && notebookId !== null;

  return (
    <div className={cn('app notebook-app', `composition-${layout.composition}`)}>
      {route.page === 'example' && returnRoute ? (
        <>
          <div className="example-banner">
            <span className="nb-eyebrow">
              {words.authoredExploration} {words.exampleNames[route.entry]}
            </span>
            <Button variant="outline" size="sm" onClick={() => void go(returnRoute)}>
              {words.returnTo[returnRoute.page === 'workspace' ? 'workspace' : returnRoute.page === 'journal' ? 'journal' : 'desk']}
            </Button>
          </div>
          <Exploration key={routes.entryId} initialPage={route.entry} onExitExploration={() => void go(returnRoute)} />
        </>
      ) : null}
      {route.page !== 'example' ? (
        <NavigationBar
          page={framePage}
          navigate={navigate}
          canGoBack={routes.canGoBack}
          canGoForward={routes.canGoForward}
          goBack={() => goBy(-1)}
          goForward={() => goBy(1)}
          colorMode={colorMode}
          toggleColorMode={toggleColorMode}
          onTour={() => setInfoOpen('help')}
          onAbout={() => setInfoOpen('about')}
          sourceVisible={layout.sourceVisible}
          companionVisible={layout.companionVisible}
          onToggleSource={layout.toggleSource}
          onToggleCompanion={layout.toggleCompanion}
          onCompare={onWorkspace ? () => setCompareOpen(true) : undefined}
          onSave={onWorkspace ? () => setRenameOpen(true) : undefined}
          onResetLayout={onWorkspace ? () => void layout.reset() : undefined}
          onHistory={onWorkspace ? () => workspace.current?.focusHistory() : undefined}
          onClear={onWorkspace && view?.mathRevision ? clearThought : undefined}
          notebookTitle={onWorkspace ? title || words.anInvestigation : undefined}
          nativeNotebook
        />
      ) : null}
      {controller.error ? (
        <div className="nb-alert" role="alert">
          <p>{controller.error}</p>
          <button type="button" className="nb-alert-dismiss" aria-label={words.dismissAlert} onClick={() => controller.setError(null)}>
            ×
          </button>
        </div>
      ) : null}
      {notebookExport.running ? <ExportLine onCancel={notebookExport.cancel} /> : null}
      {toast ? (
        <div className="toast nb-toast" role="status">
          {toast}
        </div>
      ) : null}
      {route.page === 'desk' ? (
        <Desk
          latest={latest}
          creating={creating}
          onCreate={() => void create()}
          onOpen={open}
          onExample={openExample}
          onCapture={(entry) => void create(entry)}
        />
      ) : null}
      {route.page === 'journal' ? (
        <Journal
          notebooks={controller.notebooks}
          summaries={summaries}
          onOpen={open}
          onRename={(id) => void renameFromJournal(id)}
          onExport={(id) => void notebookExport.start(id)}
        />
      ) : null}
      {onWorkspace && openNotebook ? (
        <NotebookProvider value={openNotebook}>
          <WorkspaceLayoutProvider value={layout}>
            <Workspace
              key={notebookId}
              lens={route.page === 'workspace' ? route.lens : 'graph'}
              onLens={setLens}
              layout={layout}
              handleRef={workspace}
              compareOpen={compareOpen}
              onCompareOpen={setCompareOpen}
              onUndo={undo}
              onRedo={redo}
              onOpenNotebook={open}
              capture={captureRequest?.notebookId === notebookId ? captureRequest.entry : null}
              onCaptureShown={() => setCaptureRequest(null)}
              onViewPages={(id) => {
                setCaptureRequest({ notebookId: id, entry: 'images' });
                open(id);
              }}
            />
          </WorkspaceLayoutProvider>
        </NotebookProvider>
      ) : null}
      <RenameDialog
        open={renameOpen}
        title={title || useNotebookWords.untitledInvestigation}
        onOpenChange={setRenameOpen}
        onSave={rename}
        onExport={() => {
          if (notebookId) void notebookExport.start(notebookId);
        }}
      />
      <Dialog
        open={infoOpen !== null}
        onOpenChange={(next) => !next && setInfoOpen(null)}
        title={infoOpen === 'help' ? words.helpTitle : words.aboutTitle}
      >
        {infoOpen === 'help' ? (
          words.helpSections.map(([heading, text]) => (
            <section key={heading} className="help-section">
              <h3>{heading}</h3>
              <p>{text}</p>
            </section>
          ))
        ) : (
          <p>{words.aboutLead}</p>
        )}
        <dl className="provider-state">
          <div>
            <dt>{words.handwriting}</dt>
            <dd>{providers?.recognitionAvailable ? words.myScriptConfigured : words.credentialsNeeded}</dd>
          </div>
          <div>
            <dt>{words.companion}</dt>
            <dd>
              {providers?.tutorAvailable && providers.tutorModel ? words.modelConfigured(providers.tutorModel) : words.credentialsNeeded}
            </dd>
          </div>
        </dl>
      </Dialog>
    </div>
  );
}
