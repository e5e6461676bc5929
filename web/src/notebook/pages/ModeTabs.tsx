// The tabs of a choice kept with the page review state: the source mode
// and the interpretation mode. Each tab names the panel it shows when an
// id prefix is given.
import { cn } from '../../ui/button';
import { tabListKeys } from '../../ui/tab-keys';

export interface ModeTabsProps<T extends string> {
  label: string;
  className: string;
  tabs: readonly (readonly [T, string])[];
  value: T;
  onChange: (value: T) => void;
  idPrefix?: string;
}

export function ModeTabs<T extends string>({ label, className, tabs, value, onChange, idPrefix }: ModeTabsProps<T>) {
  const values = tabs.map(([mode]) => mode);
  return (
    <div role="tablist" aria-label={label} className={className} onKeyDown={tabListKeys(values, value, onChange)}>
      {tabs.map(([mode, text]) => (
        <button
          key={mode}
          type="button"
          role="tab"
          id={idPrefix ? `${idPrefix}-tab-${mode}` : undefined}
          aria-controls={idPrefix ? `${idPrefix}-panel-${mode}` : undefined}
          aria-selected={mode === value}
          tabIndex={mode === value ? 0 : -1}
          className={cn('composition-tab', mode === value && 'composition-tab-selected')}
          onClick={() => onChange(mode)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
