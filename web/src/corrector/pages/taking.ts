// Taking a page: from the chosen or dropped file to a kept page, with the
// keeping state the keeping screen shows on the way. Where to go next is
// left to the caller, which learns of the new notebook through `onTaken`.
import type { ImportOrigin } from '../../notebook/pages/imports';
import { failureKind, keepPage, markKeeping, type Invoke, type KeepingFailure } from './keeping';
import { prepareImage, type ImagePlatform, type PreparedImage } from './preparation';

// Where the page was taken from: the camera button, a file chooser or the
// drop zone of the wide home screen.
export type TakingSource = 'camera' | 'chooser' | 'drop';

// A desktop has no camera of its own here: its camera button chooses a file.
export function originOf(source: TakingSource, desktop: boolean): ImportOrigin {
  return source === 'camera' && !desktop ? 'camera' : 'upload';
}

// The first dropped file that is an image.
export function droppedImage(files: ArrayLike<File>): File | null {
  return Array.from(files).find((file) => file.type.startsWith('image/')) ?? null;
}

export interface KeepingState {
  // The preview; empty when there is none.
  url: string;
  progress: number;
  // What went wrong, for the screen to word; null while keeping.
  error: KeepingFailure | null;
  // Runs the whole road again; null when trying again would not help.
  retry: (() => Promise<void>) | null;
}

export interface TakenPage {
  notebookId: string;
  image: PreparedImage;
  origin: ImportOrigin;
  elapsedMs: number;
}

export interface TakingRequest {
  file: File;
  origin: ImportOrigin;
  // Asked at every attempt: each attempt creates a notebook of its own.
  title: () => string;
  notation: string;
}

export interface TakingDeps {
  platform: ImagePlatform;
  invoke: Invoke;
  now: () => number;
}

// `onState` receives every keeping state and finally null once the page is
// kept; a failed attempt leaves its state with `error` set.
export async function takePage(
  request: TakingRequest,
  deps: TakingDeps,
  onState: (state: KeepingState | null) => void,
  onTaken: (page: TakenPage) => void,
): Promise<void> {
  const started = deps.now();
  markKeeping('started');
  let state: KeepingState = { url: '', progress: 0, error: null, retry: null };
  const show = (next: Partial<KeepingState>) => {
    state = { ...state, ...next };
    onState(state);
  };
  show({});
  let image: PreparedImage;
  try {
    image = await prepareImage(request.file, deps.platform);
  } catch {
    // Not even the file's own bytes could be read: another file is needed.
    show({ error: 'image' });
    return;
  }
  markKeeping('prepared');
  show({ url: image.url });
  const outcome = await keepPage(
    { image, origin: request.origin, title: request.title(), notation: request.notation },
    deps.invoke,
    (progress) => show({ progress }),
  );
  if (!outcome.ok) {
    const error = failureKind(outcome.code);
    show({
      error,
      retry: error === 'other' ? () => takePage(request, deps, onState, onTaken) : null,
    });
    return;
  }
  onState(null);
  onTaken({ notebookId: outcome.notebookId, image, origin: request.origin, elapsedMs: deps.now() - started });
}
