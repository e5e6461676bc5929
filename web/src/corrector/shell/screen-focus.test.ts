// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import type { Place } from '../place';
import { FocusMemory } from './screen-focus';

afterEach(() => {
  document.body.innerHTML = '';
});

const at = (screen: string, depth: number) => ({ screen, depth }) as Place;

// A stand-in for the root's main part, whose screen is drawn anew on each move.
function setUp() {
  const main = document.createElement('main');
  document.body.append(main);
  const memory = new FocusMemory(() => main);
  const draw = (html: string) => (main.innerHTML = html);
  const pressOn = (selector: string) => {
    const element = main.querySelector<HTMLElement>(selector)!;
    element.focus();
    memory.press(element);
  };
  return { main, memory, draw, pressOn };
}

const PAGE = '<h1>The page</h1><button>Wrong</button><button>Wrong</button><button>Right</button>';

describe('the focus across moves', () => {
  it('focuses the new heading, and going back the button that left the place, found again by name and rank', () => {
    const { memory, draw, pressOn } = setUp();
    draw(PAGE);
    pressOn('button:nth-of-type(2)');
    draw('<h1>Why line 3 is wrong</h1><button>Back to the page</button>');
    memory.moved(at('page', 1), at('explanation', 2));
    expect(document.activeElement?.textContent).toBe('Why line 3 is wrong');
    expect(document.activeElement?.getAttribute('tabindex')).toBe('-1');

    pressOn('button');
    draw(PAGE);
    memory.moved(at('explanation', 2), at('page', 1));
    expect(document.activeElement).toBe(document.querySelectorAll('button')[1]);
  });

  it('brings the button gone back to into view, and leaves the scroll of a new screen alone', () => {
    const { memory, draw, pressOn } = setUp();
    const scrolled: string[] = [];
    HTMLElement.prototype.scrollIntoView = function (this: HTMLElement) {
      scrolled.push(this.textContent ?? '');
    };
    try {
      draw(PAGE);
      pressOn('button:nth-of-type(3)');
      draw('<h1>Practice</h1><button>Back</button>');
      memory.moved(at('page', 1), at('practice', 2));
      expect(scrolled).toEqual([]);
      pressOn('button');
      draw(PAGE);
      memory.moved(at('practice', 2), at('page', 1));
      expect(document.activeElement?.textContent).toBe('Right');
      expect(scrolled).toEqual(['Right']);
    } finally {
      delete (HTMLElement.prototype as { scrollIntoView?: unknown }).scrollIntoView;
    }
  });

  it("moves the focus off the wide column's button to the chosen screen's heading, waiting while the screen left still stands", () => {
    const { main, memory, draw } = setUp();
    const column = document.createElement('nav');
    column.innerHTML = '<button>Library</button>';
    document.body.prepend(column);
    draw('<h1>Today</h1>');
    // The screen left stands, hidden, while the chosen one loads: its heading takes no focus.
    main.querySelector('h1')!.focus = () => undefined;
    const chosen = column.querySelector('button')!;
    chosen.focus();
    memory.press(chosen);
    memory.moved(at('home', 0), at('library', 0));
    expect(document.activeElement).toBe(chosen);
    draw('<h1>Library</h1>');
    expect(memory.settle()).toBe(false);
    expect(document.activeElement).toBe(main.querySelector('h1'));
  });

  it('goes back to a control drawn after its screen, from the heading that held the focus meanwhile', () => {
    const { main, memory, draw, pressOn } = setUp();
    const PHOTOGRAPHED = '<h1>The page</h1><button aria-label="Photograph. See the whole photograph"></button>';
    draw(PHOTOGRAPHED);
    pressOn('button');
    draw('<h1>The whole photograph</h1><button>Close</button>');
    memory.moved(at('page', 1), at('photo', 2));
    // Escape in the viewer goes back to the page, whose frame comes once its picture is read.
    memory.press(main.querySelector('button'));
    draw('<h1>The page</h1>');
    memory.moved(at('photo', 2), at('page', 1));
    expect(document.activeElement?.textContent).toBe('The page');
    draw(PHOTOGRAPHED);
    expect(memory.settle()).toBe(false);
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Photograph. See the whole photograph');
  });

  it('leaves the focus a new screen gave to a field of its own, and waits for a screen still loading', () => {
    const { main, memory, draw, pressOn } = setUp();
    draw('<h1>Today</h1><button>Keyboard</button>');
    pressOn('button');
    draw('<h1>I check as you write</h1><span role="textbox" tabindex="0"></span>');
    main.querySelector<HTMLElement>('[role="textbox"]')!.focus();
    memory.moved(at('home', 0), at('write', 1));
    expect(document.activeElement?.getAttribute('role')).toBe('textbox');

    pressOn('[role="textbox"]');
    draw('<div aria-busy="true"></div>');
    memory.moved(at('write', 1), at('library', 2));
    expect(document.activeElement).toBe(document.body);
    draw('<h1>Library</h1>');
    expect(memory.settle()).toBe(false);
    expect(document.activeElement?.textContent).toBe('Library');

    // Beside a list, the move waits for the page's own heading.
    pressOn('h1');
    draw('<h1>Your pages</h1><div data-screen-lead><p>Opening…</p></div>');
    memory.moved(at('library', 2), at('explanation', 3));
    expect(document.activeElement?.textContent).not.toBe('Your pages');
    draw('<h1>Your pages</h1><div data-screen-lead><h1>Why line 2 is wrong</h1></div>');
    memory.settle();
    expect(document.activeElement?.textContent).toBe('Why line 2 is wrong');
  });

  it('focuses the heading again when the screen is redrawn after the move, until the student acts', () => {
    const { main, memory, draw, pressOn } = setUp();
    draw('<h1>Today</h1><button>Library</button>');
    pressOn('button');
    draw('<h1>Library</h1><div>Loading…</div>');
    memory.moved(at('home', 0), at('library', 1));
    expect(document.activeElement?.textContent).toBe('Library');

    // A lazily loaded part draws the screen anew: the focused heading is gone.
    draw('<h1>Library</h1><button>Your pages</button>');
    expect(document.activeElement).toBe(document.body);
    expect(memory.settle()).toBe(false);
    expect(document.activeElement).toBe(main.querySelector('h1'));

    // Once the student has pressed something, a redraw is theirs to follow.
    pressOn('button');
    draw('<h1>Library</h1><p>No pages yet</p>');
    memory.settle();
    expect(document.activeElement).toBe(document.body);
  });

  it('keeps the focus where it is when a screen only changes its address, unless the focus was lost', () => {
    const { memory, draw, pressOn } = setUp();
    draw('<h1>I check as you write</h1><span role="textbox" tabindex="0"></span>');
    pressOn('[role="textbox"]');
    memory.moved(at('write', 1), at('write', 1));
    expect(document.activeElement?.getAttribute('role')).toBe('textbox');

    draw('<h1>Solving equations</h1><button>Moving a term</button>');
    pressOn('button');
    draw('<h1>Moving a term</h1>');
    memory.moved(at('theme', 1), at('theme', 1));
    expect(document.activeElement?.textContent).toBe('Moving a term');
    expect(document.activeElement?.tagName).toBe('H1');
  });

  it('in a frame beside the person, leaves the focus alone until the person goes into the frame', () => {
    // The live desk: the field where the next line is written, and a tab
    // whose screen settles (its place read again, its heading drawn late).
    const field = document.createElement('textarea');
    const frame = document.createElement('iframe');
    document.body.append(field, frame);
    const inside = frame.contentDocument!;
    const main = inside.createElement('main');
    inside.body.append(main);
    const memory = new FocusMemory(() => main);
    field.focus();

    main.innerHTML = '<p>Opening…</p>';
    memory.moved(at('licao', 0), at('licao', 0));
    main.innerHTML = '<h1>The same to both sides</h1><button>Next</button>';
    memory.settle();
    expect(inside.activeElement).toBe(inside.body);
    expect(document.activeElement).toBe(field);

    // The person went into the tab and moved it: its heading takes the focus.
    const next = main.querySelector('button')!;
    next.focus();
    memory.press(next);
    main.innerHTML = '<h1>Moving a term</h1>';
    memory.moved(at('licao', 0), at('licao', 1));
    expect(inside.activeElement?.textContent).toBe('Moving a term');
  });
});
