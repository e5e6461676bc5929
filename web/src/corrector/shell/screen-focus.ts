// Where the focus goes when the corrector moves, so that a keyboard or
// screen-reader user lands where they went: a new screen focuses its
// heading, unless it gave the focus to a field of its own (the keyboard
// page's typed line, where the student goes on typing); going back focuses
// again what was pressed to leave that place. The elements of one screen are drawn anew after a move, so
// what was pressed is remembered by its name and its rank among those of
// the same name.
import type { Place } from '../place';

const FOCUSABLE = 'button, a[href], input, select, textarea, [role="textbox"], [tabindex]:not([tabindex="-1"])';

interface Pressed {
  name: string;
  rank: number;
}

const nameOf = (element: Element) => (element.getAttribute('aria-label') ?? element.textContent ?? '').trim();

function sameName(scope: Element, name: string): HTMLElement[] {
  return [...scope.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => nameOf(element) === name && !element.closest('[hidden]'));
}

function describe(scope: Element, target: EventTarget | null): Pressed | null {
  const element = target instanceof Element ? target.closest<HTMLElement>(FOCUSABLE) : null;
  if (!element || !scope.contains(element)) return null;
  const name = nameOf(element);
  return name === '' ? null : { name, rank: sameName(scope, name).indexOf(element) };
}

// The screen's own heading: the first one not in a hidden part, and in the
// part the screen leads with when it marks one (the page beside a list,
// whose heading comes once the page is read).
export function screenHeading(scope: Element): HTMLElement | null {
  const part = scope.querySelector('[data-screen-lead]') ?? scope;
  for (const level of ['h1', 'h2']) {
    const found = [...part.querySelectorAll<HTMLElement>(level)].find((heading) => !heading.closest('[hidden]'));
    if (found) return found;
  }
  return null;
}

// The screen's heading, made able to take the focus from a script.
function focusableHeading(scope: Element): HTMLElement | null {
  const heading = screenHeading(scope);
  if (heading && !heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  return heading;
}

interface Pending {
  back: Pressed | null;
  // What had the focus when the move was asked for.
  before: Element | null;
  // The heading focused while the control gone back to is not drawn yet.
  meanwhile?: HTMLElement;
}

// A screen shown in a frame of another page (a tab of the live desk) moves
// the focus only while its frame holds it, that is once the person went
// into it: a tab that loads or settles beside the person's work must not
// pull the focus away from the field they are using.
function mayMoveFocus(scope: Element): boolean {
  const own = scope.ownerDocument;
  const view = own.defaultView;
  return view === null || view.parent === view || own.hasFocus();
}

export class FocusMemory {
  // What was pressed to leave each depth of the history.
  private readonly left = new Map<number, Pressed>();
  private pressed: Pressed | null = null;
  private before: Element | null = null;
  private pending: Pending | null = null;
  // What a move focused, until the student acts: a screen drawn in two
  // passes (a lazily loaded part) may take it away again, and the focus
  // then goes to the screen's heading rather than to the page's body.
  private placed: HTMLElement | null = null;

  constructor(private readonly scope: () => Element | null) {}

  // The document the screens are drawn in.
  private page(): Document {
    return this.scope()?.ownerDocument ?? document;
  }

  // A press (a click, a key) about to act; a later press also ends a wait
  // for the screen to be drawn.
  press(target: EventTarget | null): void {
    const scope = this.scope();
    this.pressed = scope ? describe(scope, target) : null;
    this.before = this.page().activeElement;
    this.pending = null;
    this.placed = null;
  }

  // A key typed while a move waits for its screen: the student is busy
  // where the focus is, which the move leaves alone from then on.
  interrupt(): void {
    this.pending = null;
    this.placed = null;
  }

  // The place changed from `from` to `to`. A place of the same screen at the
  // same depth is the screen's own address changing: its focus stays, while
  // there is one.
  moved(from: Place, to: Place): void {
    const page = this.page();
    const focused = page.activeElement;
    if (from.depth === to.depth && from.screen === to.screen && focused !== null && focused !== page.body) return;
    if (to.depth > from.depth && this.pressed) this.left.set(from.depth, this.pressed);
    const back = to.depth < from.depth ? (this.left.get(to.depth) ?? null) : null;
    for (const depth of [...this.left.keys()]) if (depth >= to.depth) this.left.delete(depth);
    this.pending = { back, before: this.before };
    this.settle();
  }

  // Focuses what the move asks for once it is drawn; answers whether the
  // move still waits for its screen.
  settle(): boolean {
    const scope = this.scope();
    if (scope && !mayMoveFocus(scope)) {
      this.pending = null;
      this.placed = null;
      return false;
    }
    const pending = this.pending;
    if (scope && !pending && this.placed && !this.placed.isConnected) {
      const active = scope.ownerDocument.activeElement;
      if (active === null || active === scope.ownerDocument.body) {
        const heading = focusableHeading(scope);
        if (heading) {
          heading.focus({ preventScroll: true });
          this.placed = heading;
        }
      }
      return false;
    }
    if (!scope || !pending) return false;
    const active = scope.ownerDocument.activeElement;
    const taken = active !== null && active !== scope.ownerDocument.body && active !== pending.before && active !== pending.meanwhile && scope.contains(active);
    if (taken) {
      this.pending = null;
      return false;
    }
    let target: HTMLElement | null = null;
    if (pending.back) {
      const named = sameName(scope, pending.back.name);
      target = named[Math.min(pending.back.rank, named.length - 1)] ?? null;
    }
    // A control gone back to that is drawn later than its screen (a
    // photograph's frame, drawn once its picture is read) is waited for
    // on the screen's heading.
    const later = pending.back !== null && target === null;
    if (!target) target = focusableHeading(scope);
    if (!target) return true;
    if (later && pending.meanwhile === target && active === target) return true;
    target.focus({ preventScroll: true });
    // The screen left may still stand, hidden, while the new one loads: its
    // heading takes no focus, and the move waits for the new screen's.
    if (scope.ownerDocument.activeElement !== target) return true;
    this.placed = target;
    if (later) {
      pending.meanwhile = target;
      return true;
    }
    this.pending = null;
    // The control gone back to may lie below the screen's first view (a
    // wrong line's "Practice this" far down the page): it is brought into
    // view, as a focus moved by the student's own key would be.
    if (pending.back && target !== screenHeading(scope)) target.scrollIntoView?.({ block: 'nearest' });
    return false;
  }
}
