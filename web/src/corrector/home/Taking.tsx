// The ways the home screen takes a page: a button that opens the camera or a
// file chooser, and on the wide layout a zone to drop a photograph on.
import { useRef, useState, type DragEvent, type ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { Button, type ButtonProps } from '../../ui/button';
import { useShell } from '../shell';
import { droppedImage, type TakingSource } from '../pages/taking';
import { useReaderKeys } from '../readers';

// The note that says no reader reads photographs here yet.
export const READER_NOTE_ID = 'cx-reader-note';

// Where the program says no reader is set up, the photograph's road is not
// the main one: its button is a secondary one, described by the note that
// says why, before any photograph is chosen.
export function usePhotographRoad(): {
  unread: boolean;
  button: Pick<PhotographButtonProps, 'variant' | 'describedBy'>;
} {
  const keys = useReaderKeys();
  const unread = keys !== null && !keys.photograph;
  return { unread, button: unread ? { variant: 'secondary', describedBy: READER_NOTE_ID } : {} };
}

export interface PhotographButtonProps {
  source: TakingSource;
  children: ReactNode;
  variant?: ButtonProps['variant'];
  className?: string;
  // The id of what says more about the road.
  describedBy?: string;
  // While the chosen photograph is taken in: the button keeps the focus and
  // ignores its presses.
  busy?: boolean;
  // Takes the chosen file instead of keeping it as a new page.
  onFile?(file: File): void;
}

// A button over a hidden file input. As a camera button on a phone or tablet
// it asks for the camera; on a desktop it chooses a file.
export function PhotographButton(props: PhotographButtonProps) {
  const { source, children, variant, className, describedBy, busy, onFile } = props;
  const shell = useShell();
  const input = useRef<HTMLInputElement>(null);
  const camera = source === 'camera' && !shell.desktop;
  return (
    <>
      <Button
        variant={variant}
        className={className}
        aria-describedby={describedBy}
        busy={busy}
        onClick={() => input.current?.click()}
      >
        {children}
      </Button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        capture={camera ? 'environment' : undefined}
        hidden
        tabIndex={-1}
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          // Cleared so that choosing the same file again is a new choice.
          event.currentTarget.value = '';
          if (file && onFile) onFile(file);
          else if (file) shell.takePage(file, source);
        }}
      />
    </>
  );
}

const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

export function DropZone({ children }: { children?: ReactNode }) {
  const shell = useShell();
  // Entering a child fires before leaving the parent, so entries are counted.
  const depth = useRef(0);
  const [dragging, setDragging] = useState(false);
  const home = words.homeWords;
  const road = usePhotographRoad();
  return (
    <section
      className={`cx-drop${dragging ? ' cx-drop-over' : ''}`}
      onDragEnter={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        depth.current += 1;
        setDragging(true);
      }}
      onDragOver={(event) => {
        if (carriesFiles(event)) event.preventDefault();
      }}
      onDragLeave={() => {
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setDragging(false);
      }}
      onDrop={(event) => {
        event.preventDefault();
        depth.current = 0;
        setDragging(false);
        const file = droppedImage(event.dataTransfer?.files ?? []);
        if (file) shell.takePage(file, 'drop');
      }}
    >
      <h2 className="cx-drop-title">{dragging ? home.dropHere : home.dragHere}</h2>
      <div className="cx-drop-actions">
        <PhotographButton source="chooser" {...road.button}>
          {home.choosePhotograph}
        </PhotographButton>
        {children}
      </div>
    </section>
  );
}
