// Which screen the root shows: the first rule that applies wins.
import type { Place, Screen } from '../place';

export type StartStatus = 'opening' | 'blocked' | 'ready';

export type ShownScreen =
  | 'opening'
  | 'signIn'
  | 'email'
  | 'copyOffer'
  | 'openFailed'
  | 'keeping'
  | 'pageList'
  | 'pageHost'
  | 'copied'
  | 'restore'
  | 'me'
  | 'practice'
  | 'write'
  | 'library'
  | 'book'
  | 'reader'
  | 'diary'
  | 'scene'
  | 'idea'
  | 'map'
  | 'learn'
  | 'lesson'
  | 'help'
  | 'talk'
  | 'live'
  | 'home';

// The library's screens, each shown by a screen of its own.
const LIBRARY_SCREENS: Partial<Record<Screen, ShownScreen>> = {
  biblioteca: 'library',
  livro: 'book',
  leitor: 'reader',
  diario: 'diary',
  ideia: 'idea',
  mapa: 'map',
  licao: 'lesson',
};

// The learning screens, shown by the learning module.
export const LEARN_SCREENS: readonly Screen[] = ['learn', 'theme', 'discover', 'steps', 'exercise', 'tres-livros'];

// The rule screens, where writing needs the room the column takes.
const RULE_SCREENS: readonly Screen[] = ['theme', 'discover', 'steps', 'exercise'];

export const PAGE_SCREENS: readonly Screen[] = ['page', 'reading', 'photo', 'explanation', 'step', 'line'];

export const isPageScreen = (screen: Screen) => PAGE_SCREENS.includes(screen);

// What a start-up answer's `status` means: anything but the two waits is a
// ready store; no answer yet is still opening.
export function startStatusOf(answer: { status?: unknown } | null): StartStatus {
  if (answer === null || answer.status === 'opening') return 'opening';
  return answer.status === 'blocked' ? 'blocked' : 'ready';
}

export interface ScreenInputs {
  status: StartStatus;
  keeping: boolean;
  wide: boolean;
  place: Place;
  // The service is configured and nobody has entered: no store is open.
  signIn?: boolean;
  // The signed-in account has no e-mail address yet.
  emailNeeded?: boolean;
  // Just entered an account with no pages: restoring a copy is offered.
  copyOffer?: boolean;
  // An account is signed in and this is no desk tab: the live session can show.
  liveOpen?: boolean;
}

export function chooseScreen(inputs: ScreenInputs): ShownScreen {
  const { status, keeping, wide, place, signIn = false, emailNeeded = false, copyOffer = false, liveOpen = false } = inputs;
  if (status === 'opening') return 'opening';
  // The help and writing to the team open before any account is entered.
  if (status === 'ready' && (place.screen === 'help' || place.screen === 'talk')) return place.screen;
  if (signIn) return 'signIn';
  if (emailNeeded && status === 'ready') return 'email';
  if (place.screen === 'live' && liveOpen && status === 'ready') return 'live';
  if (copyOffer && status === 'ready') return 'copyOffer';
  if (status === 'blocked') return 'openFailed';
  if (keeping) return 'keeping';
  // Wide, the list stands beside the page it opened.
  if (wide && (place.screen === 'notebook' || isPageScreen(place.screen))) return 'pageList';
  if (isPageScreen(place.screen)) return 'pageHost';
  if (place.screen === 'copied' || place.screen === 'restore' || place.screen === 'me') return place.screen;
  if (place.screen === 'practice') return 'practice';
  if (place.screen === 'notebook') return 'pageList';
  const library = LIBRARY_SCREENS[place.screen];
  if (library !== undefined) return library;
  if (place.screen === 'scene') return 'scene';
  if (LEARN_SCREENS.includes(place.screen)) return 'learn';
  if (place.screen === 'write') return 'write';
  return 'home';
}

// The screens where writing or reading needs the room the column takes.
export function focusAllowed(place: Place, wide: boolean, coarsePointer: boolean): boolean {
  if (!wide) return false;
  if (place.screen === 'write') return place.way !== 'hand' && !coarsePointer;
  return place.screen === 'notebook' || isPageScreen(place.screen) || RULE_SCREENS.includes(place.screen);
}
