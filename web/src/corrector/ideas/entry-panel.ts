// The entry panel that any screen can open: one shared value with
// subscribers.
export interface EntryPanelState {
  id: string | null;
}

let state: EntryPanelState = { id: null };
const listeners = new Set<() => void>();

function publish(next: EntryPanelState): void {
  state = next;
  for (const listener of [...listeners]) listener();
}

export function entry_panel_state(): EntryPanelState {
  return state;
}

export function subscribe_entry_panel(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function open_entry(id: string, _opener?: Element | null, _stack = false): void {
  publish({ id });
}

export async function open_idea_entry(ideaId: string): Promise<void> {
  open_entry(`ideia:${ideaId}`);
}

export function close_entry(): void {
  publish({ id: null });
}
