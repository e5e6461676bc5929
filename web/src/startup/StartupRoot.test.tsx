import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { setTransportForTesting } from '../bridge';
import { currentLocale } from '../texts/locales';
import StartupRoot from './StartupRoot';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => setTransportForTesting(undefined));

// The notebook interface is loaded on demand, and loading it is the slow part
// of this test on a busy machine.
const kInterfaceLoadMs = 20000;

describe('StartupRoot', () => {
  it('hands the languages over before the notebook interface loads its words', async () => {
    const calls: unknown[] = [];
    setTransportForTesting({
      invoke: async (name, payload) => {
        calls.push([name, payload]);
        return { status: 'ready', interface: 'notebook', platform: 'linux', languages: ['en-IE'] };
      },
      listen: async () => () => {},
    });
    const container = document.createElement('div');
    const root = createRoot(container);
    await act(async () => root.render(<StartupRoot />));
    for (let i = 0; i * 20 < kInterfaceLoadMs - 2000 && !container.querySelector('.notebook-app'); i += 1) {
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    }
    expect(container.querySelector('.notebook-app')).not.toBeNull();
    expect(calls[0]).toEqual(['startup_status', { args: {} }]);
    expect(currentLocale()).toBe('en-GB');
    act(() => root.unmount());
  }, kInterfaceLoadMs);
});
