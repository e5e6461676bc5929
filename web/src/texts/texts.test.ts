// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { chooseLocale, currentLocale, offeredFromSetting, resetLocaleForTesting, setPreferredLanguages, type LocaleId } from './locales';
import { overlayWords } from './overlay';
import { errorText } from './errors';
import { correctorWordsFor } from './corrector-words';
import { deviceKindOf, setDeviceKind } from './device';
import { englishNotebookWords, notebookLanguageOf } from './notebook-words';
import { logicWordsFor } from './logic-words';

const OFFERED: LocaleId[] = ['en-US', 'en-GB', 'pt-BR'];

describe('choosing the locale', () => {
  afterEach(() => {
    localStorage.clear();
    resetLocaleForTesting();
  });

  it.each([
    [null, ['pt-PT'], 'pt-BR'],
    [null, ['en-IE'], 'en-GB'],
    [null, ['en_US.UTF-8'], 'en-US'],
    [null, ['fr-FR'], 'en-US'],
    [null, ['de-DE', 'pt-BR'], 'pt-BR'],
    [null, ['de-DE'], 'en-US'],
    [null, [' EN-gb@euro '], 'en-GB'],
    [null, ['en-Latn-AU'], 'en-GB'],
    [null, [], 'en-US'],
    ['fr-FR', ['pt-PT'], 'pt-BR'],
    ['en-GB', ['pt-PT'], 'en-GB'],
    ['nonsense', [], 'en-US'],
  ])('stored %j and languages %j give %s', (stored, languages, expected) => {
    expect(chooseLocale({ stored, languages, offered: OFFERED })).toBe(expected);
  });

  it('falls back to the offered list when the build narrows it', () => {
    expect(offeredFromSetting('pt-BR, xx')).toEqual(['pt-BR']);
    expect(offeredFromSetting('xx')).toEqual(OFFERED);
    expect(chooseLocale({ stored: null, languages: ['en-US'], offered: ['pt-BR'] })).toBe('pt-BR');
  });

  it("takes the back end's languages over the navigator's, only when one is a text", () => {
    setPreferredLanguages([]);
    setPreferredLanguages([7, '']);
    setPreferredLanguages(['pt-PT', 7]);
    setPreferredLanguages(null);
    expect(currentLocale()).toBe('pt-BR');
  });

  it('keeps a stored offered locale and then stays fixed', () => {
    localStorage.setItem('kelvra-locale', 'en-GB');
    expect(currentLocale()).toBe('en-GB');
    localStorage.setItem('kelvra-locale', 'pt-BR');
    expect(currentLocale()).toBe('en-GB');
  });

  // The notebook's words are English in every locale, so its page says so.
  it.each([
    ['en-US', 'en-US'],
    ['en-GB', 'en-GB'],
    ['pt-BR', 'en'],
    ['fr-FR', 'en'],
  ])('gives the notebook under %s the language %s', (locale, language) => {
    expect(notebookLanguageOf(locale)).toBe(language);
  });
});

describe('overlayWords', () => {
  it('merges plain objects at every depth and replaces everything else unchanged', () => {
    let reads = 0;
    const english = {
      group: { a: 'color', nested: { x: 'center', y: 'same' }, list: ['one', 'two'], f: (n: number) => `${n} item` },
      get dynamic() {
        reads += 1;
        return { label: 'canceled', kept: 'kept' };
      },
    };
    const british = {
      group: {
        nested: { x: 'centre' },
        list: ['only'],
        get f() {
          return 'replaced';
        },
      },
      dynamic: { label: 'cancelled' },
    };
    const words = overlayWords(english, british) as Record<string, any>;
    expect(words.group.a).toBe('color');
    expect(words.group.nested).toEqual({ x: 'centre', y: 'same' });
    expect(words.group.list).toEqual(['only']);
    expect(words.group.f).toBe('replaced');
    expect(Object.getOwnPropertyDescriptor(words.group, 'f')!.get).toBeTypeOf('function');
    expect(words.dynamic).toEqual({ label: 'cancelled', kept: 'kept' });
    expect(reads).toBeGreaterThan(0);
  });

  it('gives the English base for a missing table', () => {
    const english = { g: { a: 'x' } };
    expect(overlayWords(english, undefined)).toBe(english);
  });
});

describe('errorText', () => {
  it.each([
    ['a text', 'Command x not found', 'Command x not found'],
    ['another code with a message', { code: 'storage_locked', message: 'The store is busy.' }, 'The store is busy.'],
    ['offline with a message', { code: 'offline', message: 'ignored' }, 'No network: what you have opened can still be read. To write and check, connect.'],
    ['offline alone', { code: 'offline' }, 'No network: what you have opened can still be read. To write and check, connect.'],
    ['carry_ask', { code: 'carry_ask', message: 'x' }, 'First answer the question about the pages on this device.'],
    ['carry_in_progress', { code: 'carry_in_progress' }, 'Saving your pages to your account: one moment.'],
    ['a number', 42, 'That action could not be completed. Please try again.'],
    ['an object without a message', { code: 'x' }, 'That action could not be completed. Please try again.'],
    ['nothing', undefined, 'That action could not be completed. Please try again.'],
  ])('turns %s into a sentence', (_name, failure, sentence) => {
    expect(errorText(failure)).toBe(sentence);
  });

  const HAND = 'Configure the Mathpix application ID and key to read handwriting. The keys need no reader.';
  const PAGES = 'Configure the Mathpix application ID and key to extract these pages. You can review originals and enter readings offline.';
  it.each([
    ['handwriting, the file known', { code: 'hand_reader_unavailable', message: HAND }, '/home/a/.config/kelvra/settings.env', `${HAND} Put MATHPIX_APP_ID_KELVRA and MATHPIX_APP_KEY_KELVRA in /home/a/.config/kelvra/settings.env, then start Kelvra again.`],
    ['pages, the file unknown', { code: 'image_recognition_unavailable', message: PAGES }, null, `${PAGES} Put MATHPIX_APP_ID_KELVRA and MATHPIX_APP_KEY_KELVRA in the settings file, then start Kelvra again.`],
    ['another code keeps its message alone', { code: 'storage_locked', message: 'The store is busy.' }, '/x/settings.env', 'The store is busy.'],
  ])('names the reader keys for %s', (_name, failure, settings, sentence) => {
    expect(errorText(failure, settings)).toBe(sentence);
  });
});

describe('corrector words', () => {
  const english = correctorWordsFor('en');
  const portuguese = correctorWordsFor('pt-BR');
  const british = correctorWordsFor('en-GB');

  it('lists, counts and sizes in each language', () => {
    expect([english.listed(['a']), english.listed(['a', 'b']), english.listed(['a', 'b', 'c'])]).toEqual(['a', 'a and b', 'a, b, and c']);
    expect([portuguese.listed(['a', 'b']), portuguese.listed(['a', 'b', 'c'])]).toEqual(['a e b', 'a, b e c']);
    expect([english.countedWords(2), english.countedWords(13), portuguese.countedWords(2)]).toEqual(['two', '13', 'duas']);
    expect([english.megabytes(10), english.megabytes(3.6 * 1_048_576)]).toEqual(['1 MB', '4 MB']);
    expect([english.dates.grouped(-1234567), portuguese.dates.grouped(1234)]).toEqual(['−1,234,567', '1 234']);
    expect(portuguese.dates.joinWords(['a', 'b', 'c'])).toBe('a, b e c');
  });

  it('dates relative to today', () => {
    const now = new Date(2024, 2, 5, 18, 0);
    expect(english.when(new Date(2024, 2, 5, 9, 7), now)).toBe('today at 09:07');
    expect(portuguese.when(new Date(2024, 2, 4, 23, 59), now)).toBe('ontem às 23:59');
    expect(portuguese.when(new Date(2024, 0, 2), now)).toBe('a 2 de janeiro');
    expect(english.when('not a date', now)).toBe('');
    expect(portuguese.dayOf(new Date(2024, 2, 5), now)).toBe('hoje');
    expect(portuguese.dateOf(new Date(2024, 2, 7))).toBe('Quinta-feira, 7 de março');
  });

  it('falls back to English for entries a table lacks, and words follow the device', () => {
    expect(british.networkWords.saving).toBe('Saving your pages to your account…');
    expect(portuguese.megabytes(3.6 * 1_048_576)).toBe(english.megabytes(3.6 * 1_048_576));
    setDeviceKind('windows', 300);
    expect(portuguese.keepError({ code: 'image_limit' })).toBe('Não consegui abrir esta fotografia. Escolhe outra.');
    setDeviceKind('android', 700);
    expect(english.keepError({ code: 'image_invalid' })).toBe("I couldn't open this photograph. Take it again with the camera.");
    expect(english.keepError({ code: 'io_error' })).toBe('Something went wrong while saving. Try again.');
  });

  it('says where what it knows is kept: the account only when the pages are in one', () => {
    setDeviceKind('linux', 800);
    expect([english.copiesWords.lead(english.deviceWords.pagesPlace), portuguese.copiesWords.lead(portuguese.deviceWords.pagesPlace)]).toEqual([
      'Only what your pages show. It is kept on this computer, in plain sight, and you can delete it.',
      'Só o que as tuas páginas mostram. Fica guardado neste computador, à vista, e podes apagá-lo.',
    ]);
    english.setPagesInAccount(true);
    expect(english.copiesWords.lead(english.deviceWords.pagesPlace)).toBe('Only what your pages show. It is kept in your account, in plain sight, and you can delete it.');
    english.setPagesInAccount(false);
  });

  it.each([
    ['android', 599, 'telemovel'],
    ['android', 600, 'tablet'],
    ['windows', 320, 'computador'],
    ['ios', 1024, 'tablet'],
  ])('a %s device with a %i-pixel shorter side is a %s', (platform, side, kind) => {
    expect(deviceKindOf(platform, side)).toBe(kind);
  });
});

describe('counts follow the plural rule of their language', () => {
  const english = correctorWordsFor('en');
  const portuguese = correctorWordsFor('pt-BR');
  const notebook = englishNotebookWords;
  const logic = logicWordsFor('en');
  // Each text with a count of one and of several (zero counts as several).
  it.each([
    ['the Mathpix requests', (n: number) => notebook.pageReadingWords.footerCount(2, n), ['2 selected · 1 Mathpix request', '2 selected · 0 Mathpix requests']],
    ['a saved guide', notebook.guideWords.savedGuide, ['Saved guide · 1 step', 'Saved guide · 0 steps']],
    ['the journal', notebook.notebookAppWords.investigationCount, ['1 investigation', '0 investigations']],
    ['an earlier version', logic.logicPartsWords.versionsBack, ['1 version back', '0 versions back']],
    ['a version\'s lines', logic.logicPartsWords.lineCount, ['1 line', '0 lines']],
    ['the pages, in English', english.shellWords.pagesCount, ['1 page', '0 pages']],
    ['the pages, in Portuguese', portuguese.shellWords.pagesCount, ['1 página', '0 páginas']],
    ['lines not checked, in Portuguese', portuguese.homeWords.row.notCheckedLines, ['1 linha por conferir', '0 linhas por conferir']],
  ] as const)('%s', (_name, text, [one, many]) => {
    expect([text(1), text(0)]).toEqual([one, many]);
  });
});
