// The frame's modal dialog: Radix supplies the focus trap, scroll lock and
// the hiding of the rest of the page from assistive technology.
import { useRef, type ReactNode } from 'react';
import * as RadixDialog from '@radix-ui/react-dialog';
import { dialogWords } from '../texts/notebook-words';
import { cn } from '../ui/button';
import './frame.css';

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  wide?: boolean;
  className?: string;
  onOpenAutoFocus?: (event: Event) => void;
  footer?: ReactNode;
  children?: ReactNode;
}

// What opened a dialog: the element with the focus, or else the one last
// pressed (a button pressed with the pointer does not take the focus in
// every engine).
let lastPressed: Element | null = null;
let watching = false;
function watchPresses(): void {
  if (watching || typeof document === 'undefined') return;
  watching = true;
  document.addEventListener('click', (event) => (lastPressed = event.target instanceof Element ? event.target : null), true);
}
function opener(): HTMLElement | null {
  const focused = document.activeElement;
  const found = focused && focused !== document.body ? focused : lastPressed;
  return found?.closest<HTMLElement>('button, a[href], input, select, textarea, [tabindex]') ?? null;
}

export function Dialog({ open, onOpenChange, title, description, wide, className, onOpenAutoFocus, footer, children }: DialogProps) {
  watchPresses();
  // Closed, the dialog gives the focus back to what opened it, when that is
  // still on the page; when it is gone (the dialog's action left the screen)
  // the focus stays where the new screen put it.
  const openedBy = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  if (open && !wasOpen.current) openedBy.current = opener();
  wasOpen.current = open;
  const giveBack = (event: Event) => {
    const element = openedBy.current;
    openedBy.current = null;
    event.preventDefault();
    if (element?.isConnected) element.focus();
  };
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="dialog-overlay" />
        <RadixDialog.Content
          className={cn('dialog-content', wide && 'dialog-wide', footer !== undefined && 'dialog-with-footer', className)}
          onOpenAutoFocus={onOpenAutoFocus}
          onCloseAutoFocus={giveBack}
        >
          <div className="dialog-heading">
            <RadixDialog.Title className="dialog-title">{title}</RadixDialog.Title>
            {description !== undefined ? (
              <RadixDialog.Description className="dialog-description">{description}</RadixDialog.Description>
            ) : (
              <RadixDialog.Description className="visually-hidden">{title}</RadixDialog.Description>
            )}
          </div>
          <RadixDialog.Close className="dialog-close" aria-label={dialogWords.closeDialog}>
            ×
          </RadixDialog.Close>
          <div className="dialog-body">{children}</div>
          {footer !== undefined ? <div className="dialog-footer">{footer}</div> : null}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
