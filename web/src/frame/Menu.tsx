// A menu of actions opened from a button of its own.
import { useEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type ReactNode, type Ref } from 'react';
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

// What a menu's list takes: its keys, and closing once the focus leaves it.
export interface MenuListProps {
  ref: Ref<HTMLDivElement>;
  role: 'menu';
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  onBlur: (event: FocusEvent<HTMLDivElement>) => void;
}

export interface MenuState {
  open: boolean;
  trigger: MenuTriggerProps;
  list: MenuListProps;
  // Closes the list and gives the focus back to its button.
  close(): void;
  // What choosing an item does: the list closes first, so that a dialog the
  // item opens hands the focus back to the menu's button.
  choose(act: () => void): () => void;
}

const ITEMS = '[role="menuitem"], [role="menuitemcheckbox"], [role="menuitemradio"]';

// The behaviour every menu shares: opening focuses the first item, the arrow
// keys, Home and End move between the items, Escape closes the list and gives
// the focus back, and a press outside closes it.
export function useMenu(): MenuState {
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement | null>(null);
  const menuRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>(ITEMS)?.focus();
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
    const entries = [...(menuRef.current?.querySelectorAll<HTMLElement>(ITEMS) ?? [])];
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

  return {
    open,
    trigger: { ref: buttonRef, 'aria-haspopup': 'menu', 'aria-expanded': open, onClick: () => setOpen((value) => !value) },
    list: {
      ref: menuRef,
      role: 'menu',
      onKeyDown,
      onBlur: (event) => {
        if (!menuRef.current?.contains(event.relatedTarget as Node | null)) setOpen(false);
      },
    },
    close,
    choose: (act) => () => {
      close();
      act();
    },
  };
}

// A button that opens a list of actions in groups.
export function Menu({ label, groups, trigger }: { label: string; groups: MenuItem[][]; trigger: (props: MenuTriggerProps) => ReactNode }) {
  const menu = useMenu();
  const items = groups.flat();

  return (
    <div className="nav-menu">
      {trigger(menu.trigger)}
      {menu.open && items.length > 0 ? (
        <div {...menu.list} aria-label={label} className="nav-menu-list">
          {groups.map((group, index) =>
            group.length === 0 ? null : (
              <div key={index} role="none" className="nav-menu-group">
                {index > 0 && groups.slice(0, index).some((earlier) => earlier.length > 0) ? (
                  <div role="separator" className="nav-menu-separator" />
                ) : null}
                {group.map((item) => (
                  <button key={item.label} type="button" role="menuitem" tabIndex={-1} className="nav-menu-item" onClick={menu.choose(item.act)}>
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
