// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bridgeWindow, httpTransport, resolveTransport, INJECTED_BRIDGE_KEY } from './transport';
import { invokeCommand, inShell, listenCloseRequested, listenProgress, setTransportForTesting, withoutBridge } from './commands';

function answering(status: number, body: string) {
  return vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => new Response(body, { status }));
}

class FakeEventSource {
  listeners = new Map<string, Set<(event: Event) => void>>();
  closed = false;
  constructor(readonly url: string) {}
  addEventListener(name: string, listener: (event: Event) => void) {
    if (!this.listeners.has(name)) this.listeners.set(name, new Set());
    this.listeners.get(name)!.add(listener);
  }
  removeEventListener(name: string, listener: (event: Event) => void) {
    this.listeners.get(name)?.delete(listener);
  }
  close() {
    this.closed = true;
  }
  emit(name: string, data: string) {
    for (const listener of this.listeners.get(name) ?? []) listener(new MessageEvent(name, { data }));
  }
}

describe('the HTTP transport', () => {
  it('posts the payload to /ipc/<name> and resolves with the JSON answer', async () => {
    const fetch = answering(200, '{"status":"ready"}');
    const transport = httpTransport({ fetch, token: 'abc' });
    await expect(transport.invoke('startup_status', { args: {} })).resolves.toEqual({ status: 'ready' });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe('/ipc/startup_status');
    expect(init).toMatchObject({ method: 'POST', credentials: 'same-origin', body: '{"args":{}}' });
    expect((init!.headers as Record<string, string>)['X-Kelvra-Token']).toBe('abc');
  });

  it.each([
    ['an error record', 400, '{"code":"revision_conflict","message":"Try again."}', { code: 'revision_conflict', message: 'Try again.' }],
    ['a JSON text', 403, '"Command x not found"', 'Command x not found'],
    ['a body that is not JSON', 500, 'Internal error', 'Internal error'],
  ])('rejects with %s', async (_name, status, body, value) => {
    await expect(httpTransport({ fetch: answering(status, body) }).invoke('x', { args: {} })).rejects.toEqual(value);
  });

  it('answers null for an empty body', async () => {
    await expect(httpTransport({ fetch: answering(200, '') }).invoke('finish_close', { args: {} })).resolves.toBeNull();
  });

  it('delivers each event payload to its listeners and closes the stream with the last one', async () => {
    let source: FakeEventSource | null = null;
    const transport = httpTransport({
      fetch: answering(200, 'null'),
      openEvents: (url) => (source = new FakeEventSource(url)) as unknown as EventSource,
    });
    const progress: unknown[] = [];
    const closes: unknown[] = [];
    const stopProgress = await transport.listen('kelvra-progress', (payload) => progress.push(payload));
    const stopClose = await transport.listen('kelvra-close-requested', (payload) => closes.push(payload));
    expect(source!.url).toBe('/events');
    source!.emit('kelvra-progress', '{"kind":"pagesChanged","notebookId":"n1"}');
    source!.emit('kelvra-progress', 'not json');
    source!.emit('kelvra-close-requested', 'null');
    expect(progress).toEqual([{ kind: 'pagesChanged', notebookId: 'n1' }]);
    expect(closes).toEqual([null]);
    stopProgress();
    source!.emit('kelvra-progress', '{"kind":"late"}');
    expect(progress).toHaveLength(1);
    expect(source!.closed).toBe(false);
    stopClose();
    expect(source!.closed).toBe(true);
  });
});

describe('finding the bridge', () => {
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>)[INJECTED_BRIDGE_KEY];
    setTransportForTesting(undefined);
    window.history.replaceState(null, '', '/');
  });

  it('uses the injected bridge and wraps every argument object as {args}', async () => {
    const invoke = vi.fn(async () => ({ ok: true }));
    const listen = vi.fn(() => () => {});
    (window as unknown as Record<string, unknown>)[INJECTED_BRIDGE_KEY] = { invoke, listen };
    setTransportForTesting(undefined);
    expect(inShell()).toBe(true);
    await expect(invokeCommand('open_notebook', { notebookId: 'A' })).resolves.toEqual({ ok: true });
    await invokeCommand('startup_status');
    expect(invoke.mock.calls).toEqual([
      ['open_notebook', { args: { notebookId: 'A' } }],
      ['startup_status', { args: {} }],
    ]);
  });

  it('passes a rejection of the injected bridge through unchanged', async () => {
    const failure = { code: 'storage_locked', message: 'The store is busy.' };
    (window as unknown as Record<string, unknown>)[INJECTED_BRIDGE_KEY] = {
      invoke: () => Promise.reject(failure),
      listen: () => () => {},
    };
    setTransportForTesting(undefined);
    await expect(invokeCommand('open_notebook', { notebookId: 'n' })).rejects.toBe(failure);
  });

  it('hands close requests over as the shell event object', async () => {
    let deliver: (payload: unknown) => void = () => {};
    (window as unknown as Record<string, unknown>)[INJECTED_BRIDGE_KEY] = {
      invoke: async () => null,
      listen: (_event: string, handler: (payload: unknown) => void) => {
        deliver = handler;
        return () => {};
      },
    };
    setTransportForTesting(undefined);
    const seen: unknown[] = [];
    await listenCloseRequested((event) => seen.push(event));
    deliver(null);
    expect(seen).toEqual([{ event: 'kelvra-close-requested', payload: null }]);
  });

  it('finds nothing in a plain browser: no command runs and listening is a no-op', async () => {
    setTransportForTesting(undefined);
    expect(inShell()).toBe(false);
    expect(withoutBridge()).toBe(true);
    await expect(invokeCommand('startup_status')).rejects.toBeInstanceOf(Error);
    const stop = await listenProgress(() => {});
    expect(typeof stop).toBe('function');
  });

  it('takes the loopback host address with its token as a shell', () => {
    window.history.replaceState(null, '', '/?token=t0k');
    expect(resolveTransport(window)).not.toBeNull();
  });

  it("uses a same-origin parent's bridge, and the own window when the parent cannot be read", () => {
    const bridge = { invoke: async () => null, listen: () => () => {} };
    const parent = { location: { origin: 'kelvra://app' }, [INJECTED_BRIDGE_KEY]: bridge };
    const framed = { parent, location: { origin: 'kelvra://app' } } as unknown as Window;
    expect(bridgeWindow(framed)).toBe(parent);
    const crossOrigin = {
      get parent(): Window {
        throw new DOMException('Blocked', 'SecurityError');
      },
      location: { origin: 'kelvra://app' },
    } as unknown as Window;
    expect(bridgeWindow(crossOrigin)).toBe(crossOrigin);
  });
});
