import { afterEach, describe, expect, it } from 'vitest';
import { HomeScreen } from './home/HomeScreen';
import { readerKeysOf } from './readers';
import { scriptedCommands } from './testing/scripted-commands';
import { mountScreen, settle, type MountedScreen } from './testing/mount-screen';
import { WriteScreen } from './write/WriteScreen';

const SETTINGS = '/home/student/.local/share/com.kelvra.app/providers.env';
const status = (photograph: boolean, handwriting: boolean) => ({
  imageRecognitionAvailable: photograph,
  recognitionAvailable: handwriting,
  tutorAvailable: false,
  tutorModel: 'model',
  configuration: { path: SETTINGS, diagnostic: null },
});

let mounted: MountedScreen | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  localStorage.clear();
});

describe('the readers a road needs', () => {
  it.each([
    ['no keys', status(false, false), { photograph: false, handwriting: false }],
    ['both readers', status(true, true), { photograph: true, handwriting: true }],
    // The page reader (or the account's service) reads the rows written by hand.
    ['no settings file named', { imageRecognitionAvailable: true, recognitionAvailable: false, configuration: null }, { photograph: true, handwriting: true }],
    ['the ink recogniser alone', status(false, true), { photograph: false, handwriting: false }],
    ['no answer', null, null],
  ])('%s', (_name, answer, keys) => {
    expect(readerKeysOf(answer)).toEqual(keys);
  });

  // The settings file is known, and still no road names it or the keys:
  // that is the README's and the notebook's settings' to say.
  const PHOTOGRAPH = 'The photograph reader is not connected on this phone yet.';
  const HANDWRITING = 'The handwriting reader is not connected on this phone yet. The keyboard works without it.';

  // Each road says what it lacks when it is shown, before anything is
  // photographed or written; a road whose reader has its keys says nothing.
  it.each([
    ['home, narrow', HomeScreen, { screen: 'home', depth: 0 }, false, status(false, true), PHOTOGRAPH],
    ['home, wide', HomeScreen, { screen: 'home', depth: 0 }, true, status(false, true), PHOTOGRAPH],
    ['home with the photograph reader', HomeScreen, { screen: 'home', depth: 0 }, false, status(true, false), null],
    ['the strip by hand', WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, false, status(false, true), HANDWRITING],
    ['the ruled sheet', WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, true, status(false, true), HANDWRITING],
    ['the strip with the page reader', WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, false, status(true, false), null],
    ['the ruled sheet with the page reader', WriteScreen, { screen: 'write', depth: 1, way: 'hand' }, true, status(true, false), null],
  ] as const)('%s', async (_name, Screen, place, wide, answer, note) => {
    const commands = scriptedCommands({ provider_status: answer, list_page_markings: [[]] });
    mounted = await mountScreen(Screen, place, commands, { wide });
    await settle();
    const shown = [...mounted.container.querySelectorAll('.cx-reader-note')].map((line) => line.textContent);
    expect(shown).toEqual(note === null ? [] : [note]);
    expect(mounted.container.textContent).not.toMatch(/MATHPIX|providers\.env/);
    expect(commands.callsOf('provider_status')).toHaveLength(1);
  });

  // Without a reader the photograph's road is not Today's main one: its
  // button is a secondary one, described by the note; with one it leads.
  it.each([
    ['narrow, no reader', false, status(false, true), 'button button-secondary', 'cx-reader-note'],
    ['wide, no reader', true, status(false, true), 'button button-secondary', 'cx-reader-note'],
    ['narrow, with the reader', false, status(true, true), 'button button-primary cx-main-button', null],
    ['wide, with the reader', true, status(true, true), 'button button-primary', null],
  ])("home, %s: the photograph's button", async (_name, wide, answer, look, described) => {
    const commands = scriptedCommands({ provider_status: answer, list_page_markings: [[]] });
    mounted = await mountScreen(HomeScreen, { screen: 'home', depth: 0 }, commands, { wide });
    await settle();
    const buttons = [...mounted.container.querySelectorAll('button')];
    const button = buttons.find((entry) => entry.textContent === 'Choose a photograph')!;
    expect(button.className).toBe(look);
    expect(button.getAttribute('aria-describedby')).toBe(described);
    if (described) expect(document.getElementById(described)?.textContent).toBe(PHOTOGRAPH);
  });

  // Signed in, the status is the account's service's: the home screen names
  // that service, never this device's settings file.
  const SIGNED_IN = { service: true, signedIn: true, account: 'a1', contact: null, shown: 'a•••@example.org', locale: null };
  it.each([
    ['the service reads no photographs', status(false, false), ["Your account's service is not reading photographs yet."]],
    ['the service reads them', status(true, false), []],
  ])('signed in, home: %s', async (_name, answer, note) => {
    const commands = scriptedCommands({ provider_status: answer, list_page_markings: [[]] });
    mounted = await mountScreen(HomeScreen, { screen: 'home', depth: 0 }, commands, { wide: false, account: SIGNED_IN });
    await settle();
    const shown = [...mounted.container.querySelectorAll('.cx-reader-note')].map((line) => line.textContent);
    expect(shown).toEqual(note);
  });
});
