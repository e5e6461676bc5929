// A menu of actions opened from a button of its own.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode, type Ref } from 'react';
import './frame.css';

export interface MenuItem {
  label: string;
  act: () => void;
}

export interface MenuTriggerProps {
  ref: Ref<HTMLButtonElement>;
  'aria-haspopup': 'menu';
  'aria-expanded': boolean;
  onClick: () => void;
}

// A button that opens a list of actions in groups: the arrow keys, Home and
// End move between them, Escape closes the list and gives the focus back.
export function Menu({ label, groups, trigger }: { label: string; groups: MenuItem[][]; trigger: (props: MenuTriggerProps) => ReactNode }) {
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement | null>(null);
  const menuRef = useRef<HTMLDivElement | null>(null);
  const items = groups.flat();

  useEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menuRef.current?.contains(target) && !buttonRef.current?.contains(target)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointer);
    return () => document.removeEventListener('pointerdown', onPointer);
  }, [open]);

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const entries = [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    let next: number | null = null;
    if (event.key === 'ArrowDown') next = (at + 1) % entries.length;
    else if (event.key === 'ArrowUp') next = (at - 1 + entries.length) % entries.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = entries.length - 1;
    else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      event.nativeEvent.stopImmediatePropagation();
      close();
      return;
    }
    if (next !== null) {
      event.preventDefault();
      entries[next]?.focus();
    }
  };

  return (
    <div className="nav-menu">
      {trigger({ ref: buttonRef, 'aria-haspopup': 'menu', 'aria-expanded': open, onClick: () => setOpen((value) => !value) })}
      {open && items.length > 0 ? (
        <div
          ref={menuRef}
          role="menu"
          aria-label={label}
          className="nav-menu-list"
          onKeyDown={onKeyDown}
          onBlur={(event) => {
            if (!menuRef.current?.contains(event.relatedTarget as Node | null)) setOpen(false);
          }}
        >
          {groups.map((group, index) =>
            group.length === 0 ? null : (
              <div key={index} role="none" className="nav-menu-group">
                {index > 0 && groups.slice(0, index).some((earlier) => earlier.length > 0) ? (
                  <div role="separator" className="nav-menu-separator" />
                ) : null}
                {group.map((item) => (
                  <button
                    key={item.label}
                    type="button"
                    role="menuitem"
                    tabIndex={-1}
                    className="nav-menu-item"
                    onClick={() => {
                      close();
                      item.act();
                    }}
                  >
                    {item.label}
                  </button>
                ))}
              </div>
            ),
          )}
        </div>
      ) : null}
    </div>
  );
}

