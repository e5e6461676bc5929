// The workspace of one notebook: the source panel, the mathematics stage and
// the companion in the frame's three columns.
import { useCallback, useEffect, useRef, useState, type MutableRefObject } from 'react';
import { ComposedStage } from '../frame/ComposedStage';
import { PanelDivider } from '../frame/PanelDivider';
import { useModalDrawer } from '../frame/modal-drawer';
import { focusWhenShown, keepFocusOnPage } from '../frame/focus-when-shown';
import { COMPOSITIONS, STAGE_REGIONS, type Composition, type StageRegion } from '../frame/layout';
import type { WorkspaceLayoutController } from '../frame/workspace-layout';
import { notebookAppWords as words, pageReadingWords } from '../texts/notebook-words';
import { Button, cn } from '../ui/button';
import { tabListKeys } from '../ui/tab-keys';
import { Companion } from './companion/Companion';
import { DocumentStage } from './document/DocumentStage';
import { useDocumentItems } from './document/items';
import { MathematicsArea, type AreaFamily } from './document/ItemReview';
import { ShowAreaEditorContext, type AreaEditorFamily } from './document/new-items';
import type { Lens } from './routes';
import { BlankStage, CurrentMath } from './stage/CurrentMath';
import { History } from './stage/History';
import { CompareDialog } from './stage/dialogs';
import { useMathStage } from './stage/use-math-stage';
import { anchorIsCurrent, readGuidePosition } from './stage/guide';
import { GuideStage } from './stage/GuideStage';
import { useGuideNavigation, useGuideRecord } from './stage/use-guide';
import { stageStatus } from './stage-status';
import { readMathDocument } from './document/types';
import { useNotebook } from './notebook-context';
import type { CaptureEntry } from './pages/CaptureDialog';
import { PageReading } from './pages/PageReading';
import { SourcePagesArea } from './pages/SourcePages';
import { ModeTabs } from './pages/ModeTabs';
import { useSourcePages, type InterpretationMode } from './pages/use-source-pages';
import { InkSurface } from './ink/InkSurface';
import { RecognitionBlock } from './ink/RecognitionBlock';
import type { InkPatch } from './ink/strokes';
import { useInkRecognition } from './ink/use-ink-recognition';

export interface WorkspaceHandle {
  stopAnimation: () => void;
  endPreview: () => void;
  focusHistory: () => void;
}

export function undoLabel(kind: string | undefined): string {
  if (!kind) return words.change;
  return words.actionKinds[kind] ?? kind.replace(/_/g, ' ');
}

function CompositionTabs({ value, onChange }: { value: Composition; onChange: (composition: Composition) => void }) {
  return (
    <div role="tablist" aria-label={words.composition} className="composition-tabs" onKeyDown={tabListKeys(COMPOSITIONS, value, onChange)}>
      {COMPOSITIONS.map((composition) => (
        <button
          key={composition}
          type="button"
          role="tab"
          aria-selected={composition === value}
          tabIndex={composition === value ? 0 : -1}
          className={cn('composition-tab', composition === value && 'composition-tab-selected')}
          onClick={() => onChange(composition)}
        >
          {words.compositions[composition]}
        </button>
      ))}
    </div>
  );
}

// "Page reading" and "Mathematics": the two views of the interpretation
// area, kept with the page review state.
const INTERPRETATION_TABS: [InterpretationMode, string][] = [
  ['reading', pageReadingWords.pageReading],
  ['mathematics', pageReadingWords.mathematics],
];

export interface WorkspaceProps {
  lens: Lens;
  onLens: (lens: Lens) => void;
  layout: WorkspaceLayoutController;
  handleRef: MutableRefObject<WorkspaceHandle | null>;
  compareOpen: boolean;
  onCompareOpen: (open: boolean) => void;
  onUndo: () => void;
  onRedo: () => void;
  onOpenNotebook: (notebookId: string) => void;
  // A page capture to open on arrival, on the camera or the images.
  capture?: CaptureEntry | null;
  onCaptureShown?: () => void;
  // Opens another notebook's pages (its extraction job's "View pages").
  onViewPages?: (notebookId: string) => void;
}

export function Workspace(props: WorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const { lens, onLens, layout } = props;
  const view = controller.viewOf(notebookId);
  const stage = useMathStage(controller, notebookId, () => onLens('graph'));
  const historyHeading = useRef<HTMLHeadingElement | null>(null);
  const [focusHistoryNext, setFocusHistoryNext] = useState(false);
  // The region of the stage shown when its composition folds into tabs.
  const [openRegion, setOpenRegion] = useState<StageRegion>('work');
  // The interpretation area's family tab, and whether its panel takes the
  // focus once shown.
  const [areaFamily, setAreaFamily] = useState<AreaFamily | null>(null);
  const [focusAreaNext, setFocusAreaNext] = useState(false);
  // Items just used: the stage shows the new one, whose heading takes the
  // focus once any drawer over it has closed (a closing drawer gives the
  // focus back to its opener first).
  const [focusItemNext, setFocusItemNext] = useState(false);
  const focusingItem = useRef<(() => void) | null>(null);
  const inStage = STAGE_REGIONS[layout.composition];
  const guides = useGuideNavigation(controller, stage, layout);
  const guidePosition = readGuidePosition(view?.guideView);
  const guideOpen = guidePosition?.open ? guidePosition : null;
  const guideRead = useGuideRecord(controller, notebookId, guideOpen?.guideId ?? null);
  const documentItems = useDocumentItems(controller, notebookId, readMathDocument(view?.mathDocument)).items;

  const pages = useSourcePages(controller, notebookId);
  useInkRecognition(controller, notebookId);

  // Leaving runs the stage's own hook, then saves the ink and settles the
  // page imports.
  useEffect(
    () =>
      controller.registerBeforeLeave(async () => {
        await stage.beforeLeave();
        await controller.flushInk();
        await pages.flush();
      }),
    [controller, stage.beforeLeave, pages],
  );

  const sendInkEdit = useCallback(
    (patch: InkPatch) => controller.mutateFor(notebookId, 'apply_ink_edit', { ...patch }, true),
    [controller, notebookId],
  );
  const registerInkFlush = useCallback((flush: () => Promise<void>) => controller.registerInkFlush(flush), [controller]);
  const noteInput = useCallback(() => controller.noteInput(), [controller]);
  const interpretInk = useCallback(() => {
    void controller
      .flushInk()
      .then(() => controller.recognize(true, notebookId))
      .catch((failure) => controller.showFailure(failure));
  }, [controller, notebookId]);

  // "Add mathematics" brings the family's editor into view where it lives:
  // the interpretation area, on its mathematics side.
  const showAreaEditor = useCallback(
    (family: AreaEditorFamily) => {
      setAreaFamily(family);
      if (pages.interpretationMode !== 'mathematics') void pages.setInterpretationMode('mathematics');
      if (inStage.includes('interpretation')) setOpenRegion('interpretation');
      else void layout.revealSource();
      setFocusAreaNext(true);
    },
    [pages, inStage, layout],
  );
  useEffect(() => {
    if (!focusAreaNext || !areaFamily) return;
    const panel = window.document.getElementById(`family-panel-${areaFamily}`);
    if (!panel) return;
    setFocusAreaNext(false);
    panel.focus({ preventScroll: true });
    panel.scrollIntoView?.({ block: 'nearest' });
  });

  useEffect(() => {
    if (focusHistoryNext && historyHeading.current) {
      historyHeading.current.focus({ preventScroll: false });
      setFocusHistoryNext(false);
    }
  });

  props.handleRef.current = {
    stopAnimation: stage.stopAnimation,
    endPreview: stage.endPreview,
    focusHistory: () => {
      if (inStage.includes('history')) {
        setOpenRegion('history');
        layout.closeDrawer();
      } else {
        void layout.revealCompanion();
      }
      setFocusHistoryNext(true);
    },
  };

  // Compact, an open drawer is modal, under the bar of the notebook's
  // areas, which stays in use: it is how the student goes to another area.
  const openDrawer = layout.compact ? layout.drawer : null;
  useModalDrawer(
    openDrawer === null ? null : `${openDrawer}-panel`,
    openDrawer === 'source' ? 'source-panel-heading' : null,
    '.workspace-scrim, .notebook-areas',
  );
  const itemsAccepted = useCallback(() => {
    layout.closeDrawer();
    if (inStage.includes('interpretation')) setOpenRegion('work');
    setFocusItemNext(true);
  }, [layout, inStage]);
  useEffect(() => {
    if (!focusItemNext || openDrawer !== null) return;
    setFocusItemNext(false);
    focusingItem.current?.();
    focusingItem.current = focusWhenShown(() => window.document.querySelector<HTMLElement>('#math-stage h1'), { scroll: true });
  }, [focusItemNext, openDrawer]);
  useEffect(() => () => focusingItem.current?.(), []);
  // An editor replaced by the item it made takes the focus with it: it goes
  // to the stage's heading rather than to the page's body.
  useEffect(() => keepFocusOnPage(() => window.document.querySelector<HTMLElement>('#math-stage h1')), []);
  if (!view) return <main className="workspace" />;

  const draft = controller.draft(notebookId, 'expression');
  const guideRecord = guideRead?.value ?? null;
  const status = stageStatus({
    view,
    draft,
    saving: controller.saving,
    preview: stage.preview,
    guide: guideRecord ? { current: anchorIsCurrent(view, guideRecord) } : null,
    documentItems,
  });
  const undo = view.editing.undo;
  const redo = view.editing.redo && !draft?.dirty ? view.editing.redo : null;
  const compact = layout.compact;
  // The source's interpretation and the path so far live in their side
  // panels, unless the composition gathers them around the work.
  const interpretation = (
    <div className="interpretation-area">
      <ModeTabs
        label={pageReadingWords.interpretation}
        className="interpretation-tabs"
        tabs={INTERPRETATION_TABS}
        value={pages.interpretationMode}
        onChange={(mode) => void pages.setInterpretationMode(mode)}
        idPrefix="interpretation"
      />
      {pages.interpretationMode === 'reading' ? (
        <div id="interpretation-panel-reading" role="tabpanel" aria-labelledby="interpretation-tab-reading">
          <PageReading pages={pages} />
        </div>
      ) : (
        <div id="interpretation-panel-mathematics" role="tabpanel" aria-labelledby="interpretation-tab-mathematics">
          <RecognitionBlock onInterpret={interpretInk} />
          <MathematicsArea chosen={areaFamily} onChoose={setAreaFamily} onAccepted={itemsAccepted} />
        </div>
      )}
    </div>
  );
  const history = (
    <History stage={stage} documentItems={documentItems} headingRef={historyHeading} />
  );
  const drawerClass = (side: 'source' | 'companion') => cn(compact && 'workspace-drawer', compact && `workspace-drawer-${side}`);

  return (
    <ShowAreaEditorContext.Provider value={showAreaEditor}>
      <main className={cn('workspace', compact && 'workspace-compact')} style={layout.style}>
        {compact ? (
          <nav aria-label={words.notebookAreas} className="notebook-areas">
            <Button variant="ghost" size="sm" onClick={() => void layout.revealSource()}>
              {words.write}
            </Button>
            <Button variant="ghost" size="sm" onClick={layout.closeDrawer}>
              {words.explore}
            </Button>
            <Button variant="ghost" size="sm" onClick={() => void layout.revealCompanion()}>
              {words.ask}
            </Button>
            <Button variant="ghost" size="sm" onClick={() => props.handleRef.current?.focusHistory()}>
              {words.history}
            </Button>
          </nav>
        ) : null}
        {layout.sourceVisible ? (
          <aside id="source-panel" aria-labelledby="source-panel-heading" className={cn('workspace-source', drawerClass('source'))}>
            <div className="workspace-pane-body">
              {compact ? (
                // The drawer is modal: what closes it is inside it, where the
                // focus is, as well as on the bar of areas above it.
                <Button variant="ghost" size="sm" className="workspace-drawer-close" onClick={layout.closeDrawer}>
                  {words.closePanel}
                </Button>
              ) : null}
              <h2 id="source-panel-heading" className="panel-heading" tabIndex={-1}>
                {words.originalThought}
              </h2>
              <CompositionTabs value={layout.composition} onChange={(composition) => void layout.setComposition(composition)} />
              <SourcePagesArea pages={pages} capture={props.capture ?? null} onCaptureShown={props.onCaptureShown} onViewPages={props.onViewPages}>
                <InkSurface
                  notebookId={notebookId}
                  paperExtent={view.paperExtent}
                  strokes={view.strokes}
                  activeStrokeIds={view.sourceRevision?.activeStrokeIds ?? []}
                  onEdit={sendInkEdit}
                  onInterpret={interpretInk}
                  recognitionRunning={controller.recognitionRunning(notebookId)}
                  recognitionAvailable={controller.providers?.recognitionAvailable === true}
                  registerFlush={registerInkFlush}
                  onInput={noteInput}
                  undo={undo ? { label: words.undo(undoLabel(undo.kind)), run: props.onUndo } : null}
                  redo={redo ? { label: words.redo(undoLabel(redo.kind)), run: props.onRedo } : null}
                />
              </SourcePagesArea>
              {inStage.includes('interpretation') ? null : interpretation}
            </div>
          </aside>
        ) : null}
        {!compact && layout.sourceVisible ? (
          <div className="workspace-track workspace-track-source">
            <PanelDivider {...layout.divider('source')} />
          </div>
        ) : null}
        <section id="math-stage" aria-label={words.mathematicalExploration} className="workspace-stage">
          <div className="stage-bar">
            <p className="stage-status" role="status">
              {status}
            </p>
            <div className="stage-edits">
              {undo ? (
                <Button variant="ghost" size="sm" onClick={props.onUndo}>
                  {words.undo(undoLabel(undo.kind))}
                </Button>
              ) : null}
              {redo ? (
                <Button variant="ghost" size="sm" onClick={props.onRedo}>
                  {words.redo(undoLabel(redo.kind))}
                </Button>
              ) : null}
            </div>
          </div>
          <ComposedStage
            layout={layout}
            content={{
              work: guideOpen ? (
                <GuideStage view={view} position={guideOpen} read={guideRead} onClose={(position) => void guides.close(position)} />
              ) : view.mathDocument ? (
                <DocumentStage />
              ) : view.mathRevision && view.result ? (
                <CurrentMath stage={stage} lens={lens} onLens={onLens} />
              ) : (
                <BlankStage compact={compact} onOpenWriting={() => void layout.revealSource()} />
              ),
              interpretation,
              history,
            }}
            labels={{
              work: words.explore,
              interpretation: pageReadingWords.interpretation,
              history: words.history,
              summaries: words.summaries,
              composition: words.compositions[layout.composition],
            }}
            open={openRegion}
            onOpen={setOpenRegion}
          />
        </section>
        {!compact && layout.companionVisible ? (
          <div className="workspace-track workspace-track-companion">
            <PanelDivider {...layout.divider('companion')} />
          </div>
        ) : null}
        {layout.companionVisible ? (
          <aside id="companion-panel" aria-label={words.companionRegion} tabIndex={-1} className={cn('workspace-companion', drawerClass('companion'))}>
            <Companion
              stage={stage}
              onOpenNotebook={props.onOpenNotebook}
              onOpenGuide={(guideId, stepId) => void guides.open(guideId, stepId)}
            >
              {inStage.includes('history') ? null : history}
            </Companion>
          </aside>
        ) : null}
        {compact && layout.drawer ? (
          // The dimmed stage closes the drawer under a pointer; it is no Tab
          // stop, as the drawer's own "Close panel" and Escape close it from
          // the keyboard.
          <div className="workspace-scrim" aria-hidden="true" onClick={layout.closeDrawer} />
        ) : null}
        <CompareDialog open={props.compareOpen} onOpenChange={props.onCompareOpen} />
      </main>
    </ShowAreaEditorContext.Provider>
  );
}
