// End-to-end walk of learning in the corrector, against the real program
// served on loopback (release identity) and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/learn.e2e.mjs
//
// In Portuguese a student answers the path question, enters a topic by
// Discover and types an attempt, which is kept as a page tagged with the
// rule; the rule's three exercises are typed and marked, and the rule shows
// done. A lesson's problem takes a bet, a hint and "4,0" for 4, and its
// exercise, solved on the sheet, offers another one like it. The book's ideas
// open the map, where a link of the student's own is kept, and the idea's
// screen; a word of a chapter opens its entry, read aloud, and the chapter's
// idea ribbon the idea's entry; Proposition 32 keeps the sum of its angles while A is dragged.
// Signed in at the product service's fake, a question about the lesson is
// answered and typeset, and kept with the lesson.
//
//   KELVRA_BIN=... KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/learn.e2e.mjs
import { fileURLToPath } from 'node:url';
import { ipc, runWalk, step, until } from './harness.mjs';
import { ServiceFake, signInInPortuguese } from './service_fake.mjs';

const MEDIA = fileURLToPath(new URL('../media', import.meta.url));
const TOPIC = { id: 'equacoes-mudar-de-membro', title: 'Equações: mudar termos de membro', rule: 'mudar-de-membro' };
// The attempt at the rule's problem, and the three exercises' workings.
const ATTEMPT = ['3x+5=20', '3x=15', 'x=5'];
const EXERCISES = [
  ['3x+5=20', '3x=15', 'x=5'],
  ['4x-9=2x+7', '2x=16', 'x=8'],
  ['x+7=19', 'x=12'],
];

async function summaries(page, token) {
  const listed = await ipc(page, token, 'list_page_markings', {});
  return Array.isArray(listed) ? listed : [];
}

// Types the lines on the keyboard page the screen opened, one under the
// other, and waits until the page is listed.
async function typeLines(page, token, lines) {
  const before = (await summaries(page, token)).length;
  await page.getByLabel('Linha 1 · a escrever').waitFor();
  for (const [at, line] of lines.entries()) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await page.getByLabel(`Linha ${at + 2} · a escrever`).waitFor();
  }
  await until('the typed page listed', async () => (await summaries(page, token)).length === before + 1 || 'not yet');
}

async function openLearn(page) {
  await page.getByRole('button', { name: 'Aprender', exact: true }).first().click();
  await page.getByRole('heading', { name: 'Álgebra' }).first().waitFor();
}

async function openTopic(page) {
  await openLearn(page);
  await page.getByRole('button', { name: TOPIC.title }).first().click();
  await page.getByRole('heading', { name: TOPIC.title }).first().waitFor();
}

async function walkLearning({ page, folders, restart }) {
  folders.environment.KELVRA_MEDIA_DIR = MEDIA;
  await page.addInitScript(() => localStorage.setItem('kelvra-locale', 'pt-BR'));
  await page.goto(await restart());
  await page.getByRole('heading', { level: 1 }).first().waitFor();

  step('the path question is asked once, and a path is chosen');
  await openLearn(page);
  await page.getByText('Como queres aprender Álgebra?').waitFor();
  await page.getByRole('button', { name: 'Escolher Na prática' }).click();
  await until('the question put away', async () => (await page.getByText('Como queres aprender Álgebra?').count()) === 0 || 'still asked');
  const asked = await page.evaluate(() => JSON.parse(localStorage.getItem('kelvra-paths') ?? 'null'));
  if (asked?.chosen?.algebra !== 'na-pratica' || asked?.asked?.algebra !== true) throw new Error(`paths ${JSON.stringify(asked)}`);

  step('"Today" offers the first topic of the path');
  await page.getByRole('button', { name: 'Hoje', exact: true }).first().click();
  await page.locator(`[data-now-topic="${TOPIC.id}"]`).first().waitFor();

  step('a topic by Discover: the attempt is kept as a page tagged with the rule');
  await page.getByRole('button', { name: TOPIC.title }).first().click();
  await page.getByRole('button', { name: 'Descobrir', exact: true }).first().click();
  await page.getByText('Tenta primeiro').first().waitFor();
  await page.getByText('Aparece depois de tentares. Assim é tua, e não decorada.').waitFor();
  await page.getByRole('button', { name: 'Escrever no teclado' }).first().click();
  await typeLines(page, folders.token, ATTEMPT);
  const tagged = (await summaries(page, folders.token)).find((summary) => summary.lesson?.theme === TOPIC.id);
  if (tagged?.lesson?.lesson !== TOPIC.rule) throw new Error(`the attempt ${JSON.stringify(tagged?.lesson)}`);

  step('the idea opens once tried, and the three exercises are typed and marked');
  for (const [at, lines] of EXERCISES.entries()) {
    await openTopic(page);
    await page.getByRole('button', { name: 'Descobrir', exact: true }).first().click();
    if (at === 0) await until('the idea shown', async () => (await page.getByText('Aparece depois de tentares.').count()) === 0 || 'still closed');
    await page.getByRole('button', { name: 'Agora tu · 3 exercícios' }).click();
    await page.getByText(`Agora tu · ${TOPIC.title}`).first().waitFor();
    await page.getByRole('button', { name: 'Escrever no teclado' }).first().click();
    await typeLines(page, folders.token, lines);
    await until(`exercise ${at + 1} marked`, async () => {
      const marked = (await summaries(page, folders.token)).filter((summary) => summary.practice?.slip === 'moved-keeps-sign');
      return marked.length === at + 1 || `${marked.length} marked: ${JSON.stringify(marked.map((one) => one.verdict?.code))}`;
    });
  }

  step('the rule shows done');
  await openTopic(page);
  const rule = page.locator(`[data-rule="${TOPIC.rule}"]`);
  await until('the rule done', async () => (await rule.getAttribute('data-rule-state')) === 'done' || (await rule.getAttribute('data-rule-state')));
  await rule.getByRole('button').click();
  await page.getByText('Os 3 exercícios feitos').first().waitFor();

  step('a lesson: a bet, a hint, "4,0" taken for 4');
  await openLearn(page);
  await page.getByRole('button', { name: 'Mudar', exact: true }).first().click();
  await page.getByRole('button', { name: 'Escolher Pelos problemas' }).click();
  await page.getByRole('button', { name: /A balança equilibrada$/ }).first().click();
  await page.getByRole('heading', { name: 'A balança equilibrada', level: 1 }).waitFor();
  const problem = page.locator('.cx-lesson-problema[data-item="1"]');
  await problem.getByLabel('Antes de calcular, aposta: quanto achas que dá?').fill('5');
  await problem.getByRole('button', { name: 'Apostar' }).click();
  await problem.getByText('Apostaste 5.').first().waitFor();
  await problem.locator('[data-help]').getByRole('button', { name: /^Uma pista/ }).click();
  await problem.getByText('Pista 1 de 2').waitFor();
  await problem.getByLabel('A tua resposta').fill('4,0');
  await problem.getByRole('button', { name: 'Conferir' }).click();
  await problem.getByText('Certo: são 4. Apostaste 5.').waitFor();
  if ((await problem.getAttribute('data-state')) !== 'resolvido') throw new Error(`the problem is ${await problem.getAttribute('data-state')}`);

  step('the exercise solved on its sheet, then another one like it');
  const exercise = page.locator('.cx-lesson-exercicio[data-item="1"]');
  for (const line of ['3x=15', 'x=5']) {
    await exercise.getByLabel('Escreve uma linha').fill(line);
    await exercise.getByLabel('Escreve uma linha').press('Enter');
  }
  await exercise.getByText('Resolvido.').waitFor();
  await exercise.getByRole('button', { name: 'Outro parecido' }).click();
  await page.getByRole('button', { name: '‹ O exercício 1' }).waitFor();
  const progress = await page.evaluate(() => JSON.parse(localStorage.getItem('kelvra-progresso') ?? 'null'));
  const item = progress?.['algebra/pelos-problemas/01-a-balanca-equilibrada'];
  if (item?.problemas?.['1']?.aposta !== '5' || item?.problemas?.['1']?.pistas !== 1 || item?.exercicios?.['1']?.variantes?.feitos?.parecido !== 1) {
    throw new Error(`progress ${JSON.stringify(item)}`);
  }

  step('the book\'s ideas open the map, where a link of the student\'s own is kept');
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
  await page.getByRole('button', { name: /As ideias deste livro/ }).click();
  await page.getByRole('heading', { name: 'O teu mapa' }).waitFor();
  await page.getByRole('button', { name: '+ Juntar uma ligação tua' }).first().click();
  const sheet = page.getByRole('dialog', { name: 'Uma ligação tua' });
  await sheet.getByRole('searchbox').or(sheet.getByRole('textbox')).first().fill('incóg');
  await sheet.getByRole('button', { name: 'Isolar a incógnita' }).click();
  await sheet.getByRole('button', { name: 'Juntar ao meu mapa' }).click();
  const notice = page.locator('.id-notice');
  await notice.getByText(/^Guardada no teu mapa\. Para a Kelvra é «cresce para»/i).waitFor();
  // The link's sentence is typeset, not shown as its markup.
  await notice.locator('.katex').first().waitFor();
  const own = await page.evaluate(() => JSON.parse(localStorage.getItem('kelvra-mapa') ?? 'null'));
  if (own?.length !== 1 || own[0].de !== 'fazer-o-mesmo-aos-dois-lados' || own[0].para !== 'isolar-a-incognita') throw new Error(`own links ${JSON.stringify(own)}`);

  step('the idea across the courses');
  await page.locator('.id-idea-card').first().click();
  await page.getByText('O que esta jogada mantém: as soluções da equação.').waitFor();
  await page.getByText('Estás aqui').first().waitFor();

  step('a word of the chapter opens its entry, which is read aloud');
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
  await page.getByRole('button', { name: /^(Começar|Continuar) a ler/ }).first().click();
  await page.locator('[data-reader="b28/08"]').waitFor();
  const word = page.locator('[data-entry-word="balanca-de-pratos"]').first();
  await word.scrollIntoViewIfNeeded();
  await word.click();
  const entry = page.locator('[data-entry-panel]');
  await entry.getByText('A balança de dois pratos').first().waitFor();
  await entry.getByRole('button', { name: 'Ouvir' }).click();
  await entry.getByRole('button', { name: 'Parar' }).waitFor();
  await page.keyboard.press('Escape');
  await until('the entry closed', async () => (await entry.count()) === 0 || 'still open');
  const ribbon = page.locator('[data-idea-ribbon="fazer-o-mesmo-aos-dois-lados"]').first();
  await ribbon.scrollIntoViewIfNeeded();
  await ribbon.click();
  await entry.getByText('Fazer o mesmo aos dois lados').first().waitFor();

  step('"Kelvra" under the idea\'s entry closes it and goes home, and the screens\' controls still work');
  // The reader has no side column: its home button leads out.
  await page.getByRole('button', { name: 'Kelvra', exact: true }).first().click();
  await until('home, the entry closed', async () =>
    ((await entry.count()) === 0 && (await page.locator('[data-reader]').count()) === 0) || 'still in the reader');

  step('Proposition 32: the vertex A dragged, the sum of the angles stays 180°');
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.getByRole('button', { name: /^Capa: Linhas e triângulos/ }).click();
  await page.getByRole('button', { name: /Proposição 32, em três livros/ }).click();
  const angles = page.locator('.lx-angles');
  const read = async () => (await angles.innerText()).match(/\d+(?=°)/g).map(Number);
  const [startA] = await read();
  const vertex = await page.locator('.lx-vertex').boundingBox();
  await page.mouse.move(vertex.x + vertex.width / 2, vertex.y + vertex.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 12; i += 1) await page.mouse.move(vertex.x + vertex.width / 2 + i * 6, vertex.y + vertex.height / 2 + i * 3);
  await page.mouse.up();
  await until('the angles changed, their sum kept', async () => {
    const [da, db, dc] = await read();
    return (da !== startA && da + db + dc === 180) || `${da} + ${db} + ${dc}`;
  });
}

const LESSON = 'algebra/pelos-problemas/01-a-balanca-equilibrada';

async function openLesson(page) {
  await openLearn(page);
  await page.getByRole('button', { name: 'Escolher Pelos problemas' }).click();
  await page.getByRole('button', { name: /A balança equilibrada$/ }).first().click();
  await page.getByRole('heading', { name: 'A balança equilibrada', level: 1 }).waitFor();
}

async function walkAsking({ page, folders, restart }) {
  const fake = await ServiceFake.start();
  try {
    step('signed in, in Portuguese');
    Object.assign(folders.environment, fake.environment, { KELVRA_MEDIA_DIR: MEDIA });
    await page.goto(await restart());
    await signInInPortuguese(page, folders.token, fake, 'rui@example.org');

    step('a question about the lesson is answered, typeset, and kept with the lesson');
    await openLesson(page);
    await page.getByRole('button', { name: 'Uma pergunta sobre esta lição' }).click();
    const box = page.locator('[data-question-box]');
    await box.locator('[data-question-field]').fill('Porque é que os sacos pesam o mesmo?');
    await box.locator('[data-question-ask]').click();
    await page.locator('[data-question-answer] .katex').first().waitFor();
    await until('the question kept with the lesson', async () => {
      const kept = await page.evaluate((key) => JSON.parse(localStorage.getItem('kelvra-progresso') ?? '{}')[key]?.perguntas, LESSON);
      return (kept?.length === 1 && typeof kept[0].pedido === 'number') || JSON.stringify(kept);
    });
  } finally {
    fake.stop();
  }
}

await runWalk('learning', 'kelvra-e2e-learn-', 'release', walkLearning);
await runWalk('learning, asking', 'kelvra-e2e-learn-asking-', 'release', walkAsking);
