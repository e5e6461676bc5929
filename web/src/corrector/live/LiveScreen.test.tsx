import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { AccountStatus } from '../account/account-status';
import type { Recording, RecorderEvents } from '../questions/recorder';
import { SpeechPackets } from '../questions/packets';
import { buttonNamed, click, mountScreen, pressWhileItWorks, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands, type Reply } from '../testing/scripted-commands';
import { DESK_KEEP_AFTER_MS, LiveScreen, SPEAKS_FIRST_TICK_MS } from './LiveScreen';
import { PRELOAD_AFTER_MS } from './use-loaded-tabs';
import type { VoiceAudio, VoicePlayer } from './voice-queue';

const SIGNED_IN: AccountStatus = { service: true, signedIn: true, account: 'u1', contact: 'ana@x.pt', shown: 'Ana', locale: 'en-US' };
const SESSION = 'ab'.repeat(16);

const KELVRA = {
  id: 'k1',
  text: 'Then $x^{2} = 4$ and <img src=x onerror="alert(1)">',
  parts: 2,
  cards: [{ ref: 'page:n1', title: 'Your page with $x$' }],
};

// A player that plays every part at once and says which it played.
function instantPlayer(): VoicePlayer & { played: string[] } {
  const played: string[] = [];
  return { played, play: async (audio: VoiceAudio) => void played.push(audio.audio), stop: () => {} };
}

// A recorder the test speaks through.
function testRecorder() {
  let events: RecorderEvents | null = null;
  const recorder = async (given: RecorderEvents): Promise<Recording> => {
    events = given;
    return { finish: () => true, cancel: () => (events = null), packets: new SpeechPackets(16_000) };
  };
  return {
    recorder,
    get events() {
      return events;
    },
  };
}

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  sessionStorage.clear();
});

async function openLive(script: Record<string, Reply | Reply[]>, props: Parameters<typeof LiveScreen>[0] = {}) {
  const commands = scriptedCommands({
    list_page_markings: [[]],
    account_live_desk: { ok: true, desk: { tabs: [{ id: 't1', place: { screen: 'write', way: 'hand' } }], active: 't1' } },
    account_live_list: { ok: true, sessions: [] },
    account_live_desk_keep: { ok: true },
    account_live_end: { ok: true },
    ...script,
  });
  const player = instantPlayer();
  const Screen = () => <LiveScreen player={player} recordable {...props} />;
  mounted = await mountScreen(Screen, { screen: 'live', depth: 1 }, commands, { account: SIGNED_IN });
  await settle();
  return { commands, player, container: mounted.container };
}

async function say(container: HTMLElement, text: string) {
  const field = container.querySelector<HTMLTextAreaElement>('textarea[aria-label="Write to Kelvra"]')!;
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
  await act(async () => field.dispatchEvent(new Event('input', { bubbles: true })));
  await click(buttonNamed(container, 'Send'));
  await settle();
}

describe('the live session', () => {
  it('reads the desk once, shows its tabs and keeps a change once it settles', async () => {
    const { commands, container } = await openLive({});
    expect(commands.callsOf('account_live_desk')).toHaveLength(1);
    const tabs = [...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent);
    expect(tabs).toEqual(['Sheet 1']);
    const frame = container.querySelector('iframe')!;
    const address = new URL(frame.getAttribute('src')!, 'http://localhost');
    expect(address.searchParams.get('tab')).toBe('t1');
    expect(JSON.parse(address.searchParams.get('place')!)).toEqual({ screen: 'write', way: 'hand' });

    await click(buttonNamed(container, 'Open a tab'));
    await click(buttonNamed(container, 'One of my pages'));
    await click(buttonNamed(container, 'Close Sheet 1'));
    await settle(DESK_KEEP_AFTER_MS / 2);
    expect(commands.callsOf('account_live_desk_keep')).toEqual([]);
    await settle(DESK_KEEP_AFTER_MS);
    const kept = commands.callsOf('account_live_desk_keep');
    expect(kept).toHaveLength(1);
    expect(kept[0].desk).toMatchObject({ tabs: [{ kind: 'sheet', place: { screen: 'notebook' } }], layout: 'both' });

    // Only Kelvra's side: the desk goes from the window, and is kept so.
    await click(buttonNamed(container, "Kelvra's side only"));
    expect(container.querySelector('[aria-label="Your side"]')).toBeNull();
    await settle(DESK_KEEP_AFTER_MS + 50);
    expect(commands.callsOf('account_live_desk_keep')[1].desk).toMatchObject({ layout: 'hers' });
    await click(buttonNamed(container, 'Back'));
    expect(mounted!.moves).toEqual([{ to: 'back' }]);
  });

  it('offers what to open on an empty desk, and a failed read is an empty desk', async () => {
    const { commands, container } = await openLive({ account_live_desk: { ok: false, refused: 'offline' } });
    expect(textOf(container)).toContain('Nothing is open yet');
    await click(buttonNamed(container, 'A sheet'));
    expect(container.querySelectorAll('[role="tab"]')).toHaveLength(1);
    await settle(DESK_KEEP_AFTER_MS + 50);
    expect(commands.callsOf('account_live_desk_keep')).toHaveLength(1);
  });

  it('keeps a change still waiting when the screen goes', async () => {
    const { commands, container } = await openLive({});
    await click(buttonNamed(container, 'Close Sheet 1'));
    mounted!.unmount();
    mounted = null;
    expect(commands.callsOf('account_live_desk_keep')).toEqual([{ desk: { tabs: [], active: null, layout: 'both' } }]);
  });

  it('counts a tab message only from this origin and the tab named', async () => {
    const { commands, container } = await openLive({});
    const frame = container.querySelector('iframe')!.contentWindow;
    const post = (origin: string, data: unknown, source: unknown = frame) =>
      act(async () => window.dispatchEvent(new MessageEvent('message', { origin, data, source: source as Window })));
    const moved = { source: 'kelvra-tab', tab: 't1', type: 'place', place: { screen: 'page', notebookId: 'n1', depth: 3 } };
    await post('http://elsewhere.example', moved);
    await post(window.location.origin, { ...moved, tab: 't9' });
    await post(window.location.origin, moved, window);
    await settle(DESK_KEEP_AFTER_MS + 50);
    expect(commands.callsOf('account_live_desk_keep')).toEqual([]);
    await post(window.location.origin, moved);
    await settle(DESK_KEEP_AFTER_MS + 50);
    expect(commands.callsOf('account_live_desk_keep')[0].desk).toMatchObject({
      tabs: [{ id: 't1', place: { screen: 'page', notebookId: 'n1' } }],
    });
  });

  it('begins with the first turn, sends what is open and typesets her answer, never as markup', async () => {
    const { commands, container } = await openLive({
      account_live_begin: { ok: true, id: SESSION },
      account_live_turn: { ok: true, person: { id: 'p1', said: 'Is x two?' }, kelvra: KELVRA },
    });
    await say(container, 'Is x two?');
    expect(commands.callsOf('account_live_begin')).toHaveLength(1);
    const [turn] = commands.callsOf('account_live_turn');
    expect(turn).toMatchObject({
      session: SESSION,
      turn: { said: 'Is x two?', desk: [{ id: 't1', kind: 'sheet', title: 'Sheet 1' }], view: { tab: 't1', kind: 'sheet', title: 'Sheet 1' } },
    });
    expect(turn.turn).toHaveProperty('known');
    const answer = container.querySelector('.lv-turn-kelvra')!;
    expect(answer.querySelector('.katex')).not.toBeNull();
    expect(answer.querySelector('img')).toBeNull();
    expect(answer.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(sessionStorage.getItem('kelvra-live-draft')).toBeNull();
    // The microphone is off: her voice is not fetched.
    expect(commands.callsOf('account_live_voice')).toEqual([]);

    await click(buttonNamed(container, 'Open in a tab'));
    expect([...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent)).toEqual(['Sheet 1', 'Sheet 2']);

    // A second turn goes to the same session.
    await say(container, 'And then?');
    expect(commands.callsOf('account_live_begin')).toHaveLength(1);
    expect(commands.callsOf('account_live_turn')[1]).toMatchObject({ session: SESSION, turn: { said: 'And then?' } });
  });

  it.each([
    ['closed', 'Kelvra Live is closed for the moment. Try again shortly.'],
    ['offline', 'No network: Kelvra Live needs it.'],
    ['anything', 'Kelvra could not answer. Try again shortly.'],
  ])('says why a session refused as %s would not begin, keeping the draft', async (refused, text) => {
    const { commands, container } = await openLive({ account_live_begin: { ok: false, refused } });
    await say(container, 'Hello');
    expect(container.querySelector('[role="alert"]')?.textContent).toBe(text);
    expect(commands.callsOf('account_live_turn')).toEqual([]);
    expect(sessionStorage.getItem('kelvra-live-draft')).toBe('Hello');
  });

  it('streams what the student says as a turn and speaks her answer part by part', async () => {
    const microphone = testRecorder();
    let takes = 0;
    const { commands, player, container } = await openLive(
      {
        account_live_begin: { ok: true, id: SESSION },
        account_live_listen_open: { ok: true, stream: 'st1' },
        account_live_listen_send: (args: Record<string, unknown>) =>
          args.take === true && ++takes > 1 ? { ok: true, heard: [{ end: true, words: 'what is two squared' }] } : { ok: true, heard: [] },
        account_live_listen_close: { ok: true, heard: [] },
        account_live_turn: { ok: true, person: { id: 'p1', said: 'what is two squared' }, kelvra: KELVRA },
        account_live_voice: (args: Record<string, unknown>) => ({ ok: true, audio: `part${args.part}`, kind: 'audio/mpeg' }),
      },
      { recorder: microphone.recorder },
    );
    const speak = buttonNamed(container, 'Speak to Kelvra');
    await click(speak);
    expect(speak.getAttribute('aria-pressed')).toBe('true');
    await act(async () => {
      microphone.events!.onSpeechBegan?.();
      microphone.events!.onPacket?.(new Int16Array(1600));
      microphone.events!.onSpeechEnded?.(true);
    });
    await settle(400);
    expect(commands.callsOf('account_live_listen_open')).toEqual([{ session: SESSION }]);
    expect(commands.callsOf('account_live_listen_send').map((args) => Object.keys(args).sort().join())).toEqual([
      'audio,stream',
      'done,stream',
      'stream,take',
      'stream,take',
    ]);
    expect(commands.callsOf('account_live_turn')[0]).toMatchObject({ session: SESSION, turn: { said: 'what is two squared' } });
    expect(commands.callsOf('account_live_voice')).toEqual([
      { session: SESSION, turn: 'k1', part: 0, voice: 'eve' },
      { session: SESSION, turn: 'k1', part: 1, voice: 'eve' },
    ]);
    expect(player.played).toEqual(['part0', 'part1']);
    expect(commands.callsOf('account_live_listen_close')).toEqual([{ stream: 'st1' }]);

    await click(speak);
    expect(speak.getAttribute('aria-pressed')).toBe('false');
    expect(microphone.events).toBeNull();
  });

  it('ends the talk after words still being heard are sent as her turn', async () => {
    const microphone = testRecorder();
    let hear: (answer: unknown) => void = () => {};
    const { commands, container } = await openLive(
      {
        account_live_begin: { ok: true, id: SESSION },
        account_live_listen_open: { ok: true, stream: 'st1' },
        // The first utterance is heard at once, the second one only when the test says.
        account_live_listen_send: [
          { ok: true, heard: [] },
          { ok: true, heard: [] },
          { ok: true, heard: [{ end: true, words: 'is it two' }] },
          { ok: true, heard: [] },
          { ok: true, heard: [] },
          () => new Promise((resolve) => (hear = resolve)),
        ],
        account_live_listen_close: { ok: true, heard: [] },
        account_live_turn: { ok: true, quiet: true },
      },
      { recorder: microphone.recorder },
    );
    await click(buttonNamed(container, 'Speak to Kelvra'));
    const utter = () =>
      act(async () => {
        microphone.events!.onSpeechBegan?.();
        microphone.events!.onPacket?.(new Int16Array(1600));
        microphone.events!.onSpeechEnded?.(true);
      });
    await utter();
    await settle(400);
    expect(commands.callsOf('account_live_turn')).toHaveLength(1);
    await utter();
    await settle(400);
    await click(buttonNamed(container, 'End the talk'));
    expect(commands.callsOf('account_live_end')).toEqual([]);
    await act(async () => hear({ ok: true, heard: [{ end: true, words: 'is it four' }] }));
    await settle();
    const order = commands.calls.map((call) => call.name).filter((name) => name === 'account_live_turn' || name === 'account_live_end');
    expect(order).toEqual(['account_live_turn', 'account_live_turn', 'account_live_end']);
    expect(commands.callsOf('account_live_turn')[1]).toMatchObject({ session: SESSION, turn: { said: 'is it four' } });
  });

  it('sends the recording when the stream fails, and turns the microphone off when her voice is closed', async () => {
    const microphone = testRecorder();
    const { commands, container } = await openLive(
      {
        account_live_begin: { ok: true, id: SESSION },
        account_live_listen_open: { ok: false, refused: 'offline' },
        account_live_heard: { ok: false, refused: 'closed' },
      },
      { recorder: microphone.recorder },
    );
    await click(buttonNamed(container, 'Speak to Kelvra'));
    const events = microphone.events!;
    await act(async () => {
      events.onSpeechBegan?.();
      events.onSpeechEnded?.(true);
      events.onUtterance(new Blob(['ogg'], { type: 'audio/webm' }), 'audio/webm');
    });
    await settle(50);
    expect(commands.callsOf('account_live_heard')).toEqual([{ session: SESSION, audio: btoa('ogg'), kind: 'audio/webm' }]);
    expect(textOf(container)).toContain('Her voice is not available for the moment. She answers in writing.');
    expect(buttonNamed(container, 'Speak to Kelvra').getAttribute('aria-pressed')).toBe('false');
  });

  it('lists past talks, reads one and forgets another, and ends the session when it goes', async () => {
    const { commands, container } = await openLive({
      account_live_list: { ok: true, sessions: [{ id: 'a'.repeat(32), seconds: 180 }, { id: 'b'.repeat(32), seconds: 20 }] },
      account_live_read: { ok: true, turns: [{ who: 'person', said: 'Hi' }, { who: 'kelvra', text: 'Hello, $y$' }] },
      account_live_forget: { ok: true },
      account_live_begin: { ok: true, id: SESSION },
      account_live_turn: { ok: true, quiet: true },
    });
    expect(textOf(container)).toContain('Talk 2 · 3 min');
    const talk = (name: string) => container.querySelector<HTMLElement>(`li[aria-label="${name}"]`)!;
    await click(buttonNamed(talk('Talk 2'), 'Read'));
    expect(commands.callsOf('account_live_read')).toEqual([{ session: 'a'.repeat(32) }]);
    const reading = container.querySelector('article.lv-reading')!;
    expect(reading.textContent).toContain('Hi');
    expect(reading.querySelector('.katex')).not.toBeNull();
    await click(buttonNamed(talk('Talk 1'), 'Remove this talk'));
    expect(commands.callsOf('account_live_forget')).toEqual([{ session: 'b'.repeat(32) }]);
    expect(container.querySelectorAll('.lv-past-talk')).toHaveLength(1);

    await say(container, 'Hi again');
    mounted!.unmount();
    mounted = null;
    expect(commands.callsOf('account_live_end')).toEqual([{ session: SESSION }]);
  });

  describe('what the tabs report', () => {
    // A tab's frame: what it is told, and telling the desk as it would.
    function tabFrame(container: HTMLElement, tab: string) {
      const frame = container.querySelector<HTMLIFrameElement>(`#lv-frame-${tab} iframe`)!.contentWindow!;
      const heard: Array<Record<string, unknown>> = [];
      frame.postMessage = ((data: Record<string, unknown>) => void heard.push(data)) as Window['postMessage'];
      const tell = (type: string, fields: Record<string, unknown> = {}) =>
        act(async () =>
          window.dispatchEvent(
            new MessageEvent('message', { origin: window.location.origin, source: frame, data: { ...fields, source: 'kelvra-tab', tab, type } }),
          ),
        );
      return { heard, tell, types: () => heard.map((data) => data.type) };
    }

    it('settles the tab in front, shows Kelvra its read lines and what is pointed at, then unpoints', async () => {
      const { commands, container } = await openLive({
        account_live_begin: { ok: true, id: SESSION },
        account_live_turn: { ok: true, person: { id: 'p1', said: 'And this?' }, kelvra: { id: 'k1', text: 'Look here', about: { tab: 't1', line: 1 } } },
      });
      const tab = tabFrame(container, 't1');
      await tab.tell('drawn');
      const rows = [
        { state: 'read', text: 'x+1=3', mark: 'given' },
        { state: 'read', text: 'x=3', mark: 'wrong', note: 'Subtract 1' },
        { state: 'unread', text: 'x=2', mark: 'right' },
        ...Array.from({ length: 700 }, () => ({ state: 'unread', text: 'x=2' })),
      ];
      await tab.tell('rows', { rows });
      await tab.tell('pointed', { by: 'selection', text: 'x=3' });
      await say(container, 'And this?');
      // The desk waits for the tab to settle before it sends the turn.
      expect(tab.types()).toEqual(['settle']);
      expect(commands.callsOf('account_live_turn')).toEqual([]);
      await tab.tell('settled');
      await settle();
      const [{ turn }] = commands.callsOf('account_live_turn') as Array<{ turn: Record<string, unknown> }>;
      expect(turn.view).toEqual({
        tab: 't1',
        kind: 'sheet',
        title: 'Sheet 1',
        lines: [
          { line: 0, text: 'x+1=3', mark: 'given' },
          { line: 1, text: 'x=3', mark: 'wrong', note: 'Subtract 1' },
        ],
        pointed: { by: 'selection', text: 'x=3' },
      });
      expect(tab.heard.slice(1)).toEqual([
        { source: 'kelvra-desk', tab: 't1', type: 'unpoint' },
        { source: 'kelvra-desk', tab: 't1', type: 'lit', line: 1 },
      ]);
      // A tab that loads again asks what it had: the lit line comes back.
      await tab.tell('asks', { asks: 'lit' });
      expect(tab.heard.at(-1)).toEqual({ source: 'kelvra-desk', tab: 't1', type: 'lit', line: 1 });
    });

    it('ends the talk only after the turn on its way is answered, keeping the turn in it', async () => {
      const { commands, container } = await openLive({
        account_live_begin: { ok: true, id: SESSION },
        account_live_turn: [
          { ok: true, person: { id: 'p1', said: 'Hello' }, kelvra: { id: 'k1', text: 'Hi' } },
          { ok: true, person: { id: 'p2', said: 'Thank you.' }, kelvra: { id: 'k2', text: 'You are welcome' } },
        ],
      });
      const tab = tabFrame(container, 't1');
      await tab.tell('drawn');
      await say(container, 'Hello');
      await tab.tell('settled');
      await settle();
      // The tab in front has not settled yet when the talk is ended.
      await say(container, 'Thank you.');
      // While it waits, the button keeps the focus and takes no second press.
      await pressWhileItWorks(buttonNamed(container, 'End the talk'));
      expect(commands.callsOf('account_live_end')).toEqual([]);
      await tab.tell('settled');
      await settle();
      const order = commands.calls.map((call) => call.name).filter((name) => name === 'account_live_turn' || name === 'account_live_end');
      expect(order).toEqual(['account_live_turn', 'account_live_turn', 'account_live_end']);
      expect(commands.callsOf('account_live_turn')[1]).toMatchObject({ session: SESSION, turn: { said: 'Thank you.' } });
      expect(commands.callsOf('account_live_end')).toEqual([{ session: SESSION }]);
      expect(container.querySelector('[role="alert"]')).toBeNull();
      expect(container.querySelectorAll('.lv-turn')).toHaveLength(0);
      // The button is gone with the talk; the focus is where the next one is written.
      expect(document.activeElement).toBe(container.querySelector('textarea[aria-label="Write to Kelvra"]'));
    });

    it('ends a session that was still beginning when the screen went, after its turn', async () => {
      let begin: (answer: unknown) => void = () => {};
      const { commands, container } = await openLive({
        account_live_begin: () => new Promise((resolve) => (begin = resolve)),
        account_live_turn: { ok: true, quiet: true },
      });
      await say(container, 'Hello');
      mounted!.unmount();
      mounted = null;
      expect(commands.callsOf('account_live_end')).toEqual([]);
      await act(async () => begin({ ok: true, id: SESSION }));
      await settle();
      expect(commands.callsOf('account_live_turn')).toMatchObject([{ session: SESSION, turn: { said: 'Hello' } }]);
      expect(commands.calls.at(-1)).toEqual({ name: 'account_live_end', args: { session: SESSION } });
    });

    it('loads the next tab 600 ms after the others have drawn', async () => {
      const { container } = await openLive({
        account_live_desk: {
          ok: true,
          desk: { tabs: ['t1', 't2', 't3'].map((id) => ({ id, place: { screen: 'write' } })), active: 't1' },
        },
      });
      const frames = () => [...container.querySelectorAll('.lv-frame-holder')].map((holder) => holder.id);
      expect(frames()).toEqual(['lv-frame-t1']);
      await settle(PRELOAD_AFTER_MS + 50);
      expect(frames()).toEqual(['lv-frame-t1']);
      await tabFrame(container, 't1').tell('drawn');
      await settle(PRELOAD_AFTER_MS - 100);
      expect(frames()).toEqual(['lv-frame-t1']);
      await settle(150);
      expect(frames()).toEqual(['lv-frame-t1', 'lv-frame-t2']);
      // Only one tab ahead: once it has drawn, no other follows.
      await tabFrame(container, 't2').tell('drawn');
      await settle(PRELOAD_AFTER_MS + 50);
      expect(frames()).toEqual(['lv-frame-t1', 'lv-frame-t2']);
    });

    it('lets Kelvra take the word on a new wrong line, unless "Kelvra speaks first" is off', async () => {
      const { commands, container } = await openLive({
        account_live_begin: { ok: true, id: SESSION },
        account_live_turn: { ok: true, quiet: true },
      });
      const tab = tabFrame(container, 't1');
      const toggle = container.querySelector<HTMLInputElement>('.lv-choice input')!;
      expect(toggle.parentElement!.textContent).toBe('Kelvra speaks first');
      await click(toggle);
      await tab.tell('rows', { rows: [{ state: 'read', text: 'x=3', mark: 'wrong' }] });
      await settle(SPEAKS_FIRST_TICK_MS + 100);
      expect(commands.callsOf('account_live_turn')).toEqual([]);

      await click(toggle);
      await tab.tell('rows', { rows: [{ state: 'read', text: 'x=3', mark: 'wrong' }, { state: 'read', text: 'x=4', mark: 'wrong' }] });
      await settle(SPEAKS_FIRST_TICK_MS + 100);
      const turns = commands.callsOf('account_live_turn') as Array<{ turn: { said: string; event?: string } }>;
      expect(turns.map(({ turn }) => [turn.said, turn.event])).toEqual([['', 'wrong']]);
    });
  });
});
