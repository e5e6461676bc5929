// The one button of the notebook interface and the visual exploration. Its
// look comes from four variants and three sizes; `asChild` lends that look to
// the single child element instead of drawing a button of its own. A button
// whose work is under way (`busy`) keeps the focus: a disabled button would
// drop it to the page, so it stays focusable, says it is unavailable and
// ignores its presses (a submit button's press submits nothing). Plain
// controls that start work take the same form from `busyControl`. What the
// work draws may push the button out of its scrolling box (a review drawn
// above the actions of a dialog): once done, a button that kept the focus is
// brought back into view.
import {
  cloneElement,
  forwardRef,
  isValidElement,
  useCallback,
  useLayoutEffect,
  useRef,
  type ButtonHTMLAttributes,
  type ReactElement,
  type SyntheticEvent,
} from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';
import './button.css';

export function cn(...classes: ClassValue[]): string {
  return twMerge(clsx(classes));
}

// A control whose work is under way, spread on it while it works: focusable,
// it says it is unavailable, and a press (or a drop-down's new choice, which
// the controlled value then undoes) reaches none of its handlers.
const ignored = (event: SyntheticEvent) => {
  event.preventDefault();
  event.stopPropagation();
};
const BUSY = { 'aria-disabled': true, onClickCapture: ignored, onChangeCapture: ignored } as const;

export function busyControl(busy: boolean): Partial<typeof BUSY> {
  return busy ? BUSY : {};
}

export const buttonVariants = cva('button', {
  variants: {
    variant: {
      default: 'button-primary',
      secondary: 'button-secondary',
      ghost: 'button-ghost',
      outline: 'button-outline',
    },
    size: {
      default: '',
      sm: 'button-sm',
      icon: 'button-icon',
    },
  },
  defaultVariants: { variant: 'default', size: 'default' },
});

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement>, VariantProps<typeof buttonVariants> {
  asChild?: boolean;
  busy?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { className, variant, size, asChild = false, busy = false, type, children, ...props },
  ref,
) {
  const classes = cn(buttonVariants({ variant, size }), className);
  const own = useRef<HTMLButtonElement | null>(null);
  const wasBusy = useRef(busy);
  useLayoutEffect(() => {
    const done = wasBusy.current && !busy;
    wasBusy.current = busy;
    const element = own.current;
    if (done && element !== null && element === document.activeElement) element.scrollIntoView?.({ block: 'nearest' });
  }, [busy]);
  const held = useCallback(
    (node: HTMLButtonElement | null) => {
      own.current = node;
      if (typeof ref === 'function') ref(node);
      else if (ref) ref.current = node;
    },
    [ref],
  );
  if (!props.disabled) props = { ...props, ...busyControl(busy) };
  if (asChild && isValidElement(children)) {
    const child = children as ReactElement<{ className?: string }>;
    return cloneElement(child, { ...props, className: cn(classes, child.props.className) } as never);
  }
  return (
    <button ref={held} type={type ?? 'button'} className={classes} {...props}>
      {children}
    </button>
  );
});
