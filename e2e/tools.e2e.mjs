// End-to-end walk of the tools panel, against the real program served on
// loopback (release identity) and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/tools.e2e.mjs
//
// In Portuguese the featured chapter's passages open each kind of tool: the
// calculation the book sets is solved by the program's working engine, the
// graph is drawn in its window, the data come with the data engine's exact
// summary beside their table, the points as a table with the note that
// Kelvra fits no model, and the simulation as the probability engine's
// throws counted per face. The width given to the panel is kept; on a narrow window the panel
// covers the page and goes back to it. A lesson's "Ferramentas" opens the
// calculator, which works a calculation exactly.
import { runWalk, step, until } from './harness.mjs';

const panel = (page) => page.locator('[data-tools-panel]');

async function openPreset(page, tipo, under) {
  const button = page.locator(`[data-preset="${tipo}"]`).first();
  await button.scrollIntoViewIfNeeded();
  await button.click();
  await page.locator(`[data-tools-panel="${tipo}"]`).waitFor();
  if (under !== undefined) {
    const shown = await page.locator(`[data-block="${under}"] ~ .tl-presets [data-preset="${tipo}"]`).count();
    if (shown === 0) throw new Error(`the ${tipo} preset is not under ${under}`);
  }
}

runWalk('tools', 'kelvra-e2e-tools-', 'release', async ({ page, restart }) => {
  await page.addInitScript(() => localStorage.setItem('kelvra-locale', 'pt-BR'));
  await page.goto(await restart());
  await page.getByRole('heading', { level: 1 }).first().waitFor();

  step('the featured chapter opens, with "Ferramentas" in its bar');
  await page.getByRole('button', { name: 'Biblioteca', exact: true }).first().click();
  await page.locator('.cx-library').waitFor();
  await page.getByRole('button', { name: /^Capa: Álgebra passo a passo/ }).click();
  await page.getByRole('button', { name: 'Começar a ler' }).click();
  await page.locator('[data-reader="b28/08"]').waitFor();
  const toggle = page.locator('.rd-bar').getByRole('button', { name: 'Ferramentas', exact: true });
  await toggle.click();
  await page.locator('[data-tools-panel="calcular"]').waitFor();
  if ((await toggle.getAttribute('aria-pressed')) !== 'true') throw new Error('the toggle does not show the panel open');
  await toggle.click();
  await until('the panel closed', async () => (await panel(page).count()) === 0 || 'still open');

  step('"calcular": the equation the book sets is solved');
  await openPreset(page, 'calcular', 'viii.14.1');
  await until('the solution', async () => {
    const solution = await panel(page).locator('[data-solution]').getAttribute('data-solution').catch(() => null);
    return solution === '4' || `says ${JSON.stringify(await panel(page).getByRole('status').textContent())}`;
  });
  await panel(page).getByRole('status').getByText('Solução:').waitFor();

  step('"grafico": once the worked example is open, the two lines drawn in the window the book gives');
  // The passage before the aside that presets the graph is the end of a
  // worked example, covered until the student opens it.
  const cover = page.locator('[data-try="viii.13.2"]');
  await cover.scrollIntoViewIfNeeded();
  await cover.getByRole('button', { name: 'Ver a solução dos autores' }).click();
  await openPreset(page, 'grafico', 'viii.13.6');
  await panel(page).getByText('x de −2 a 8').waitFor();
  await panel(page).locator('[data-graph] svg').first().waitFor();
  await panel(page).locator('[data-graph] [data-curve="0"]').first().waitFor({ state: 'attached' });
  await panel(page).locator('[data-graph] [data-curve="1"]').first().waitFor({ state: 'attached' });

  step('"ajustar": the points\' table, and the note that Kelvra fits no model');
  await openPreset(page, 'ajustar', 'viii.14.2');
  await panel(page).getByText('A Kelvra não ajusta modelos a dados: aqui tens a tabela dos pontos.').waitFor();
  if ((await panel(page).locator('[data-values] tbody tr').count()) !== 3) throw new Error('the points are not all shown');

  step('"dados": the exact summary of 1, 2, 3, 3, 4 beside the table');
  await openPreset(page, 'dados', 'viii.14.7');
  const summary = panel(page).getByRole('region', { name: 'Resumo' });
  await summary.getByText('Média').waitFor();
  const stat = (key) => summary.locator(`[data-stat="${key}"] [data-value]`).getAttribute('data-value');
  const shown = { n: await stat('n'), mean: await stat('mean'), median: await stat('median'), deviation: await stat('standardDeviationN') };
  const wanted = { n: '5', mean: '13/5', median: '3', deviation: 'sqrt(26/25)' };
  if (JSON.stringify(shown) !== JSON.stringify(wanted)) throw new Error(`the summary shows ${JSON.stringify(shown)}`);
  await panel(page).getByRole('columnheader', { name: 'Frequência' }).waitFor();
  if ((await panel(page).locator('[data-values] tbody tr').count()) !== 4) throw new Error('the data are not all shown');

  step('"simular": a hundred throws of the coin, counted per face');
  await openPreset(page, 'simular', 'viii.14.13');
  await panel(page).getByText('moeda · lados 2 · 100 vezes').waitFor();
  const throws = panel(page).locator('[data-trials="100"]');
  await throws.getByText('Resultados de 100 lançamentos ao acaso').waitFor();
  const faces = await throws.locator('tbody tr').evaluateAll((rows) =>
    rows.map((row) => ({
      face: row.querySelector('th')?.textContent,
      count: Number(row.querySelector('[data-count]')?.textContent),
      share: row.querySelector('[data-value]')?.getAttribute('data-value'),
    })),
  );
  const reduced = (count) => {
    const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));
    const d = gcd(count, 100) || 1;
    return 100 / d === 1 ? String(count / d) : `${count / d}/${100 / d}`;
  };
  const faithful =
    faces.length === 2 &&
    faces[0].face === 'Cara' &&
    faces[1].face === 'Coroa' &&
    faces[0].count + faces[1].count === 100 &&
    faces.every((one) => one.share === reduced(one.count));
  if (!faithful) throw new Error(`the throws show ${JSON.stringify(faces)}`);

  step('the width given to the panel is kept');
  const border = panel(page).getByRole('separator', { name: 'Largura das ferramentas' });
  await border.focus();
  await page.keyboard.press('ArrowLeft');
  await until('the width stored', async () => {
    const kept = await page.evaluate(() => localStorage.getItem('kelvra-ferramentas-largura'));
    return (kept !== null && Number(kept) !== 420 && Number(kept) >= 360 && Number(kept) <= 560) || `kept ${kept}`;
  });
  const kept = Number(await page.evaluate(() => localStorage.getItem('kelvra-ferramentas-largura')));
  await page.keyboard.press('Escape');
  await until('the panel closed', async () => (await panel(page).count()) === 0 || 'still open');
  await toggle.click();
  await until('the kept width', async () => {
    const width = await panel(page).evaluate((element) => Math.round(element.getBoundingClientRect().width));
    return width === kept || `${width} wide`;
  });
  await toggle.click();

  step('on a narrow window the panel covers the page, with a way back');
  await page.setViewportSize({ width: 420, height: 860 });
  const narrowToggle = page.locator('.rd-ask-bar').getByRole('button', { name: 'Ferramentas', exact: true });
  await narrowToggle.click();
  await until('the page covered', async () => {
    const box = await panel(page).boundingBox();
    return (box !== null && Math.round(box.width) === 420 && Math.round(box.x) === 0) || `at ${JSON.stringify(box)}`;
  });
  await panel(page).getByRole('button', { name: 'Voltar à página' }).click();
  await until('back on the page', async () => (await panel(page).count()) === 0 || 'still covered');
  await page.setViewportSize({ width: 1440, height: 960 });

  step('a lesson\'s "Ferramentas" opens the calculator, which works exactly');
  await page.locator('.rd-bar').getByRole('button', { name: 'Kelvra', exact: true }).click();
  await page.getByRole('button', { name: 'Aprender', exact: true }).first().click();
  await page.getByRole('heading', { name: 'Álgebra' }).first().waitFor();
  await page.getByRole('button', { name: 'Escolher Pelos problemas' }).click();
  await page.getByRole('button', { name: /A balança equilibrada$/ }).first().click();
  await page.getByRole('heading', { name: 'A balança equilibrada', level: 1 }).waitFor();
  await page.locator('.cx-lesson-top').getByRole('button', { name: 'Ferramentas', exact: true }).click();
  const calculation = panel(page).getByLabel('Conta');
  await calculation.fill('1/3 + 1/6');
  await calculation.press('Enter');
  await panel(page).getByRole('status').getByText('Exatamente: 1/2').waitFor();
});
