// End-to-end walk of the library, against the real program served on
// loopback (release identity) and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/library.e2e.mjs
//
// In Portuguese a student finds the sample library shelved by course, opens
// the featured book and starts reading at its featured chapter; the place
// is kept and offered again after a reload. A sentence is asked to be
// shorter from here on, which rewrites a later one; the diary lists it and
// the authors' own text takes over. A try-it-first range opens a step at a
// time; the figures' chapter draws one figure of every kind; a licence card
// shows. The chapter is read aloud: the clip plays, the sentence moves at
// its mark, "Next sentence" jumps and a clip that is not there says so after
// one retry. In English the English edition shows, with nothing to listen
// to.
import { fileURLToPath } from 'node:url';
import { runWalk, step, until } from './harness.mjs';

const MEDIA = fileURLToPath(new URL('../media', import.meta.url));
// The drawings the figures' chapter holds, one of each kind.
const FIGURE_KINDS = [
  'desenho', 'grafico', 'barras', 'venn', 'tabela', 'relacao', 'circular', 'balanca', 'diagrama-de-pontos',
  'histograma', 'arvore',
];

function inLanguage(page, locale) {
  return page.addInitScript((id) => localStorage.setItem('kelvra-locale', id), locale);
}

async function openLibrary(page, name) {
  await page.getByRole('button', { name, exact: true }).first().click();
  await page.locator('.cx-library').waitFor();
}

const reader = (page) => page.locator('[data-reader]');
const block = (page, id) => page.locator(`[data-block="${id}"]`);

async function walkPortuguese({ page, folders, restart }) {
  folders.environment.KELVRA_MEDIA_DIR = MEDIA;
  await inLanguage(page, 'pt-BR');
  await page.goto(await restart());
  await page.getByRole('heading', { level: 1 }).first().waitFor();

  step('the library: the sample said as such, a shelf per course');
  await openLibrary(page, 'Biblioteca');
  await page.getByText('Conteúdo de amostra escrito para esta versão').waitFor();
  const shelves = await page.locator('.cx-shelf').evaluateAll((found) => found.map((shelf) => shelf.getAttribute('aria-label')));
  if (JSON.stringify(shelves) !== JSON.stringify(['Álgebra', 'Geometria', 'Matemática discreta'])) {
    throw new Error(`shelves ${JSON.stringify(shelves)}`);
  }

  step('b59 has its licence card');
  await page.getByRole('button', { name: /^Capa: Contar, ligar e provar/ }).click();
  await page.getByRole('heading', { name: 'A licença deste livro' }).waitFor();
  await openLibrary(page, 'Biblioteca');

  step('the featured book starts at its featured chapter');
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
  await page.getByRole('button', { name: 'Ouvir o livro' }).waitFor();
  await page.getByRole('button', { name: 'Começar a ler' }).click();
  await reader(page).and(page.locator('[data-reader="b28/08"]')).waitFor();
  await page.getByText('Conteúdo de amostra escrito para esta versão').first().waitFor();

  step('the place is kept once the reading stops moving, and offered after a reload');
  await block(page, 'viii.13.1').evaluate((element) => element.scrollIntoView({ block: 'start' }));
  await until('the place kept', async () => {
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('kelvra-livros') ?? '{}').b28?.lugar);
    return (kept?.capitulo === '08' && kept?.bloco?.startsWith('viii.13')) || `place kept ${JSON.stringify(kept)}`;
  });
  await page.reload();
  await reader(page).waitFor();
  await page.goBack();
  await page.goBack();
  await page.locator('.cx-library').waitFor();
  const card = page.locator('.cx-reading-card');
  await card.getByText(/artigo 13 de 16/).waitFor();
  await card.getByRole('button', { name: 'Continuar a ler' }).click();
  await page.locator('[data-reader="b28/08"]').waitFor();

  step('"Shorter" from here on rewrites a later sentence too');
  await block(page, 'viii.0.2').click();
  const chips = page.locator('[data-request-chips]');
  await chips.locator('[data-mode="mais-curta"]').click();
  await page.locator('[data-rewritten="mais-curta"]').first().waitFor();
  await page.getByRole('button', { name: /^Só aqui ▾/ }).first().click();
  await page.locator('[data-reach="adiante"]').click();
  await page.getByRole('button', { name: 'Feito' }).click();
  await until('the later sentence rewritten', async () =>
    (await block(page, 'viii.12.1').locator('[data-rewritten="mais-curta"]').count()) +
      (await page.locator('[data-block="viii.12.1"][data-rewritten="mais-curta"]').count()) > 0 || 'as written');

  step('the diary lists it, and the authors\' text takes over');
  await page.getByRole('button', { name: 'Diário de leitura' }).first().click();
  await page.getByRole('heading', { name: 'Diário de leitura' }).waitFor();
  await page.locator('[data-request]').first().getByText('Mais curta').waitFor();
  await page.getByRole('button', { name: 'Ver o livro como os autores o escreveram' }).click();
  await page.locator('[data-authors-view="on"]').waitFor();
  await page.goBack();
  await page.locator('[data-reader="b28/08"]').waitFor();
  await block(page, 'viii.12.1').waitFor();
  if ((await page.locator('[data-rewritten]').count()) !== 0) throw new Error('a sentence is still rewritten');

  step('"Open a step" reveals up to the next formula');
  const tryFirst = page.locator('[data-try="viii.13.2"]');
  const shownIds = () => page.locator('[data-block]').evaluateAll((all) => all.map((element) => element.getAttribute('data-block')));
  const shownBefore = new Set(await shownIds());
  await tryFirst.getByRole('button', { name: 'Abrir um passo' }).click();
  await until('a step shown', async () => (await shownIds()).length > shownBefore.size || 'nothing more');
  const revealed = (await shownIds()).filter((id) => !shownBefore.has(id));
  const lastClass = await block(page, revealed.at(-1)).first().getAttribute('class');
  if (!lastClass?.includes('rd-formula')) throw new Error(`the step ended at ${revealed.at(-1)} (${lastClass})`);

  step('"Listen": the clip plays and the sentence moves at its mark');
  await page.getByRole('button', { name: 'Ouvir', exact: true }).first().click();
  const panel = page.locator('[data-voice-panel]');
  await panel.waitFor();
  const audio = page.locator('audio[data-voice-audio]');
  await until('the clip playing', async () => (await audio.evaluate((a) => a.currentTime)) > 0.2 || 'silent');
  const next = page.getByRole('button', { name: 'Frase seguinte' });
  const voiceBlock = () => panel.getAttribute('data-voice-block');
  // The voice starts where the reading is; the sentences of viii.0.2 are
  // further back.
  const previous = page.getByRole('button', { name: 'Frase anterior' });
  for (let i = 0; i < 20 && (await voiceBlock()) !== 'viii.0.2'; i += 1) await previous.click();
  if ((await voiceBlock()) !== 'viii.0.2') throw new Error(`reading ${await voiceBlock()}`);
  await until('the second sentence at its mark', async () => (await panel.getAttribute('data-voice-part')) === '1' || 'first');
  await page.locator('mark.cx-voice-mark').first().waitFor();

  step('"Next sentence" jumps; a clip that is not there says so after one retry');
  const before = await voiceBlock();
  await next.click();
  await until('the next block', async () => (await voiceBlock()) !== before || 'same block');
  await page.getByRole('switch', { name: 'Parar antes de cada exemplo' }).first().click();
  for (let i = 0; i < 30 && (await voiceBlock()) !== 'viii.16.e5'; i += 1) await next.click();
  await until('the missing clip said', async () => (await panel.getAttribute('data-voice-missing')) === 'true' || 'waiting');
  await page.getByText('A voz não chegou. Verifica a ligação e toca outra vez.').waitFor();

  step('the figures\' chapter draws one figure of every kind');
  await page.getByRole('button', { name: 'XVII-M · Figuras para explorar' }).click();
  await page.locator('[data-reader="b28/17m"]').waitFor();
  for (const kind of FIGURE_KINDS) {
    const drawn = page.locator(`[data-figure-kind="${kind}"]`);
    await drawn.first().scrollIntoViewIfNeeded();
    await drawn.first().waitFor();
  }
}

async function walkEnglish({ page, restart }) {
  await inLanguage(page, 'en-US');
  await page.goto(await restart());
  await page.getByRole('heading', { level: 1 }).first().waitFor();

  step('in English the English edition, with nothing to listen to');
  await openLibrary(page, 'Library');
  await page.getByText('Sample content written for this version').waitFor();
  await page.getByRole('heading', { name: 'The books, in English' }).waitFor();
  await page.locator('.cx-shelf button').first().click();
  await page.getByRole('button', { name: 'Start reading' }).waitFor();
  if ((await page.getByRole('button', { name: 'Listen to the book' }).count()) !== 0) throw new Error('"Listen" offered');
  await page.getByRole('button', { name: 'Start reading' }).click();
  await page.locator('[data-reader^="b28/"]').waitFor();
  if ((await page.getByRole('button', { name: 'Listen', exact: true }).count()) !== 0) throw new Error('"Listen" in the reader');
}

await runWalk('library', 'kelvra-e2e-library-', 'release', walkPortuguese);
await runWalk('library in English', 'kelvra-e2e-library-en-', 'release', walkEnglish);
