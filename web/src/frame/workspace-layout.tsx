// The workspace layout controller: widths and visibility of the side panels,
// drawers in compact windows, pane splits, the focus mode and the escape key.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
  type RefObject,
} from 'react';
import { readLocal, writeLocal } from '../storage/guarded';
import {
  RATIO_MAX,
  RATIO_MIN,
  WORKSPACE_LAYOUT_KEY,
  clamp,
  computeColumns,
  defaultLayout,
  dividerLimits,
  readLayout,
  resizedWidth,
  type Composition,
  type PairId,
  type Side,
  type WorkspaceLayout,
} from './layout';
import type { PanelDividerProps } from './PanelDivider';

const SCROLLED = '.workspace-pane-body, textarea, [data-workspace-scroll]';
const OPEN_LAYERS = '[role="dialog"], [role="menu"]';

interface PanelFocus {
  paneId: string;
  ancestors: string[];
  initiator: HTMLElement | null;
  layout: WorkspaceLayout;
  drawer: Side | null;
  scroll: { element: Element; top: number; left: number }[];
}

interface BeforeFocus {
  action: () => unknown;
  onError: (failure: unknown) => void;
}

export interface Size {
  width: number;
  height: number;
}

const windowSize = (): Size =>
  typeof window === 'undefined' ? { width: 1280, height: 800 } : { width: window.innerWidth, height: window.innerHeight };

// The size of the element, followed through a resize observer; the window's
// when there is no element or no observer.
export function useMeasuredSize(ref: RefObject<HTMLElement> | undefined): Size {
  const [size, setSize] = useState<Size>(windowSize);
  useEffect(() => {
    const element = ref?.current;
    const keep = (next: Size) =>
      setSize((current) => (current.width === next.width && current.height === next.height ? current : next));
    if (element && typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        if (entry) keep({ width: entry.contentRect.width, height: entry.contentRect.height });
      });
      observer.observe(element);
      const box = element.getBoundingClientRect();
      keep(box.width ? { width: box.width, height: box.height } : windowSize());
      return () => observer.disconnect();
    }
    const onResize = () => {
      const box = element?.getBoundingClientRect();
      keep(box?.width ? { width: box.width, height: box.height } : windowSize());
    };
    onResize();
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [ref]);
  return size;
}

function useCoarsePointer(): boolean {
  const query = '(pointer: coarse)';
  const [coarse, setCoarse] = useState(() => typeof matchMedia === 'function' && matchMedia(query).matches);
  useEffect(() => {
    if (typeof matchMedia !== 'function') return;
    const list = matchMedia(query);
    const onChange = () => setCoarse(list.matches);
    list.addEventListener?.('change', onChange);
    return () => list.removeEventListener?.('change', onChange);
  }, []);
  return coarse;
}

const nextFrames = (count: number, then: () => void) => {
  if (count <= 0) then();
  else requestAnimationFrame(() => nextFrames(count - 1, then));
};

export function useWorkspaceLayout(ref?: RefObject<HTMLElement>) {
  const [layout, setLayout] = useState<WorkspaceLayout>(() => readLayout(readLocal(WORKSPACE_LAYOUT_KEY)));
  const [drawer, setDrawer] = useState<Side | null>(null);
  const [dragging, setDragging] = useState(false);
  const [focus, setFocus] = useState<PanelFocus | null>(null);
  const width = useMeasuredSize(ref).width;
  const coarse = useCoarsePointer();
  const columns = computeColumns(width, layout, coarse, drawer);
  const beforeFocus = useRef<BeforeFocus | null>(null);
  const dragStart = useRef<WorkspaceLayout | null>(null);
  const focusRequest = useRef(0);
  const state = useRef({ layout, drawer, focus, columns });
  state.current = { layout, drawer, focus, columns };

  // Temporary layouts (a drag, a focused pane) are never stored.
  useEffect(() => {
    if (!dragging && !focus) writeLocal(WORKSPACE_LAYOUT_KEY, JSON.stringify(layout));
  }, [layout, dragging, focus]);

  useEffect(() => {
    const root = document.documentElement;
    root.classList.toggle('resizing-panels', dragging);
    return () => root.classList.remove('resizing-panels');
  }, [dragging]);

  const registerBeforeFocus = useCallback((action: () => unknown, onError: (failure: unknown) => void) => {
    const registration = { action, onError };
    beforeFocus.current = registration;
    return () => {
      if (beforeFocus.current === registration) beforeFocus.current = null;
    };
  }, []);

  const runBeforeFocus = useCallback(async (): Promise<boolean> => {
    const registration = beforeFocus.current;
    if (!registration) return true;
    try {
      await registration.action();
    } catch (failure) {
      registration.onError(failure);
      return false;
    }
    return beforeFocus.current === registration;
  }, []);

  const returnToLayout = useCallback(async (): Promise<boolean> => {
    const focused = state.current.focus;
    if (!focused) return true;
    if (!(await runBeforeFocus())) return false;
    setLayout(focused.layout);
    setDrawer(focused.drawer);
    setFocus(null);
    nextFrames(2, () => {
      for (const { element, top, left } of focused.scroll) {
        if (!element.isConnected) continue;
        element.scrollTop = clamp(top, 0, Math.max(0, element.scrollHeight - element.clientHeight));
        element.scrollLeft = clamp(left, 0, Math.max(0, element.scrollWidth - element.clientWidth));
      }
      if (focused.initiator?.isConnected) focused.initiator.focus();
    });
    return true;
  }, [runBeforeFocus]);

  const focusPanel = useCallback(
    async (paneId: string, ancestors: string[] = [], initiator: HTMLElement | null = null) => {
      const request = ++focusRequest.current;
      if (!(await runBeforeFocus())) return;
      if (request !== focusRequest.current) return;
      if (initiator && !initiator.isConnected) return;
      const pane = document.getElementById(`workspace-pane-${paneId}`);
      if (!pane) return;
      setFocus((previous) => {
        if (previous) return { ...previous, paneId, ancestors };
        const scope = [pane, pane.closest('.work-grid')].filter((element): element is Element => element !== null);
        const scroll = scope.flatMap((element) =>
          [element, ...element.querySelectorAll(SCROLLED)]
            .filter((candidate) => candidate.matches(SCROLLED))
            .map((candidate) => ({ element: candidate, top: candidate.scrollTop, left: candidate.scrollLeft })),
        );
        return { paneId, ancestors, initiator, layout: state.current.layout, drawer: state.current.drawer, scroll };
      });
    },
    [runBeforeFocus],
  );

  const gate = useCallback(async () => {
    if (state.current.focus) return returnToLayout();
    return runBeforeFocus();
  }, [returnToLayout, runBeforeFocus]);

  const toggle = useCallback(
    async (side: Side) => {
      if (!(await gate())) return;
      if (state.current.columns.compact) setDrawer((open) => (open === side ? null : side));
      else setLayout((current) => ({ ...current, [`${side}Visible`]: !current[`${side}Visible`] }));
    },
    [gate],
  );

  const reveal = useCallback(
    async (side: Side) => {
      if (!(await runBeforeFocus())) return;
      setLayout((current) => ({ ...current, [`${side}Visible`]: true }));
      if (state.current.columns.compact) setDrawer(side);
    },
    [runBeforeFocus],
  );

  const reset = useCallback(async () => {
    if (!(await runBeforeFocus())) return;
    setFocus(null);
    setDrawer(null);
    setLayout(defaultLayout());
  }, [runBeforeFocus]);

  const setComposition = useCallback(
    async (composition: Composition) => {
      if (state.current.focus && !(await returnToLayout())) return;
      setLayout((current) => ({ ...current, composition }));
    },
    [returnToLayout],
  );

  const setRatio = useCallback((pair: PairId, share: number) => {
    if (!Number.isFinite(share)) return;
    setLayout((current) => ({ ...current, ratios: { ...current.ratios, [pair]: clamp(share, RATIO_MIN, RATIO_MAX) } }));
  }, []);

  const cancelResize = useCallback(() => {
    if (dragStart.current) setLayout(dragStart.current);
    dragStart.current = null;
  }, []);

  const onDragging = useCallback((active: boolean) => {
    if (active) dragStart.current = state.current.layout;
    else dragStart.current = null;
    setDragging(active);
  }, []);

  const divider = (side: Side): PanelDividerProps => {
    const limits = dividerLimits(side, width, columns);
    const key = side === 'source' ? 'sourceWidth' : 'companionWidth';
    return {
      side,
      value: columns[key],
      min: limits.min,
      max: limits.max,
      onChange: (requested: number) => {
        const { stored } = resizedWidth(requested, limits);
        setLayout((current) => (current[key] === stored ? current : { ...current, [key]: stored }));
      },
      onCancel: cancelResize,
      onDragging,
    };
  };

  // Escape returns from a focused pane, else closes an open drawer, unless
  // something else (a dialog, a menu, a drag) already took the key.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (document.querySelector(OPEN_LAYERS)) return;
      const current = state.current;
      if (current.focus) {
        event.preventDefault();
        void returnToLayout();
      } else if (current.columns.compact && current.drawer) {
        event.preventDefault();
        const toggleId = current.drawer === 'source' ? 'source-toggle' : 'companion-toggle';
        setDrawer(null);
        document.getElementById(toggleId)?.focus();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [returnToLayout]);

  const style = {
    '--source-width': `${columns.sourceWidth}px`,
    '--companion-width': `${columns.companionWidth}px`,
    '--workspace-divider-track': `${columns.track}px`,
    gridTemplateColumns: columns.gridTemplateColumns,
  } as CSSProperties;

  return {
    compact: columns.compact,
    track: columns.track,
    coarse,
    width,
    drawer,
    sourceVisible: columns.sourceVisible,
    companionVisible: columns.companionVisible,
    composition: layout.composition,
    setComposition,
    dragging,
    setDragging,
    reset,
    resetLayout: reset,
    cancelResize,
    ratio: (pair: PairId) => layout.ratios[pair],
    setRatio,
    focusedPanel: focus?.paneId ?? null,
    focusedAncestors: focus?.ancestors ?? [],
    focusPanel,
    returnToLayout,
    registerBeforeFocus,
    toggleSource: () => toggle('source'),
    toggleCompanion: () => toggle('companion'),
    revealSource: () => reveal('source'),
    revealCompanion: () => reveal('companion'),
    closeDrawer: () => setDrawer(null),
    divider,
    style,
    ref,
  };
}

export type WorkspaceLayoutController = ReturnType<typeof useWorkspaceLayout>;

const LayoutContext = createContext<WorkspaceLayoutController | null>(null);

export function WorkspaceLayoutProvider({ value, children }: { value: WorkspaceLayoutController; children: ReactNode }) {
  return <LayoutContext.Provider value={value}>{children}</LayoutContext.Provider>;
}

export function useLayoutContext(): WorkspaceLayoutController | null {
  return useContext(LayoutContext);
}
