// Messages between the desk and its tabs. Every tab is a copy of the
// corrector at the page's own address, so both ends speak only to that
// origin; a message counts only when it comes from it, names a tab the desk
// has, and (once the tab's frame is known) comes from that frame.

export const TAB_SOURCE = 'kelvra-tab';
export const DESK_SOURCE = 'kelvra-desk';

// What a tab tells the desk.
export const TAB_MESSAGES = [
  'place',
  'drawn',
  'rows',
  'asks',
  'scrolled',
  'unlit',
  'finished',
  'settled',
  'changed',
  'working',
  'pointed',
] as const;
export type TabMessageType = (typeof TAB_MESSAGES)[number];

// What the desk tells a tab.
export type DeskMessageType = 'back' | 'lit' | 'unpoint' | 'finish' | 'settle' | 'scroll' | 'block';

export interface TabMessage {
  tab: string;
  type: TabMessageType;
  data: Record<string, unknown>;
}

export interface ReceivedMessage {
  origin: string;
  data: unknown;
  source: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// A tab's message as the desk takes it, or null when it does not count.
export function readTabMessage(
  event: ReceivedMessage,
  ownOrigin: string,
  frameOf: (tab: string) => unknown | undefined,
): TabMessage | null {
  if (event.origin !== ownOrigin || !isObject(event.data)) return null;
  const { source, tab, type } = event.data;
  if (source !== TAB_SOURCE || typeof tab !== 'string' || typeof type !== 'string') return null;
  if (!(TAB_MESSAGES as readonly string[]).includes(type)) return null;
  const frame = frameOf(tab);
  if (frame === undefined) return null;
  if (frame !== null && event.source !== frame) return null;
  return { tab, type: type as TabMessageType, data: event.data };
}

// A desk's message as a tab takes it, or null when it is not for it.
export function readDeskMessage(event: ReceivedMessage, ownOrigin: string, tab: string, desk: unknown): { type: string; data: Record<string, unknown> } | null {
  if (event.origin !== ownOrigin || event.source !== desk || !isObject(event.data)) return null;
  const { source, type } = event.data;
  if (source !== DESK_SOURCE || event.data.tab !== tab || typeof type !== 'string') return null;
  return { type, data: event.data };
}

export interface TabLink {
  // Tells the desk something about this tab.
  tell(type: TabMessageType, fields?: Record<string, unknown>): void;
  // Hears the desk's messages for this tab; answers a function that stops.
  hear(callback: (type: string, data: Record<string, unknown>) => void): () => void;
}

// The tab's end, inside a frame of the desk.
export function tabLink(tab: string, view: Window = window): TabLink {
  const origin = view.location.origin;
  return {
    tell(type, fields = {}) {
      try {
        view.parent.postMessage({ ...fields, source: TAB_SOURCE, tab, type }, origin);
      } catch {
        // A desk that went away hears nothing.
      }
    },
    hear(callback) {
      const onMessage = (event: MessageEvent) => {
        const message = readDeskMessage(event, origin, tab, view.parent);
        if (message) callback(message.type, message.data);
      };
      view.addEventListener('message', onMessage);
      return () => view.removeEventListener('message', onMessage);
    },
  };
}

// The desk's end: tells one tab's frame something.
export function tellTab(frame: Window | null | undefined, tab: string, type: DeskMessageType, fields: Record<string, unknown> = {}): void {
  try {
    frame?.postMessage({ ...fields, source: DESK_SOURCE, tab, type }, window.location.origin);
  } catch {
    // A frame that is going away hears nothing.
  }
}

// The address of a tab: the page's own, with the tab's id and its place.
export function tabAddress(location: Pick<Location, 'pathname' | 'search'>, tab: string, place: unknown): string {
  const query = new URLSearchParams(location.search);
  query.set('tab', tab);
  query.set('place', JSON.stringify(place));
  return `${location.pathname}?${query.toString()}`;
}
