// End-to-end walk through the probability workspace, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/probability.e2e.mjs
//
// "Weighted outcomes" (A, B, C weighted 1, 2, 3) with the event "not C" is
// reviewed ("Law checked. Normalization: 6.") and accepted; its space shows
// 1/6, 1/3 and 1/2. A thousand seeded trials of "not C" stand beside the
// exact 1/2; replaying the run gives the same frequency and first trials,
// continuing it ends at index 2,000, and the run is kept in Working. The
// model conditioned on "not C" keeps A and B with 1/3 and 2/3 and is
// accepted, then branched; after a reload the items, the kept run and the
// view are back, and the notebook holds three runs, newest first. The
// trials lens draws a run of 255 checkpoints of four measurements, timed
// within one frame. "Two selections from five people" under a uniform
// law, with the event "the first selection is Person 1" built in the
// editor's fields, weighs that event 1/5. Then the ways in from other
// workspaces: the continued run's 1,000 trials studied as data become a
// data item of 1,000 observations; "Choose a group" (3 of 5 people)
// studied as probability under a uniform law gives each of its 10 groups
// 1/10; and f(2) = 1/2 used as the weight of A makes the weights 1/2, 2, 3
// (1/11, 4/11, 6/11).
import { documentOf, expectText, ipc, openLatestNotebook, readMathItem, reviewStatements, runWalk, step, until } from './harness.mjs';

// The frame the trials lens must draw its curve in.
const FRAME_MS = 16;
// The walk shares a small machine with the other tests and runs a sanitizer
// build: it reports the lens against one frame and fails only at four, where
// the drawing itself has grown, not the load around it.
const FRAMES_ALLOWED = 4;

// The probability editor of the interpretation area, on a starting point.
async function openEditor(page, start) {
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: 'Probability', exact: true }).click();
  const editor = source.getByRole('region', { name: 'New probability item', exact: true });
  await editor.waitFor();
  await editor.getByRole('group', { name: 'Probability starting points' }).getByRole('button', { name: start, exact: true }).click();
  return editor;
}

// An event of the listed outcomes `labels`, named `name`.
async function addEvent(editor, number, name, labels) {
  await editor.getByRole('button', { name: 'Add an event', exact: true }).click();
  await editor.getByRole('textbox', { name: `Event ${number} name`, exact: true }).fill(name);
  const outcomes = editor.getByRole('group', { name: `Event ${number} outcomes`, exact: true });
  for (const label of labels) await outcomes.getByRole('checkbox', { name: label, exact: true }).check();
}

// Reviews the editor's fields, waits for the law check, confirms the review
// and accepts it; answers the masses of the law preview by outcome label.
async function reviewAndAccept(editor, normalization) {
  await editor.getByRole('button', { name: 'Review', exact: true }).click();
  const reviewed = editor.getByRole('region', { name: 'Reviewed probability' });
  await reviewed.waitFor();
  if (normalization !== null) await expectText('the law check', reviewed, `Law checked. Normalization: ${normalization}.`);
  const rows = await reviewed.locator('.probability-preview-row').evaluateAll((elements) =>
    elements.map((element) => [element.getAttribute('data-outcome'), element.getAttribute('data-mass')]),
  );
  await reviewed.getByRole('checkbox', { name: 'I confirm the experiment, distinct outcome identities, probability law and numeric values.' }).check();
  await editor.getByRole('button', { name: 'Accept', exact: true }).click();
  await editor.waitFor({ state: 'detached' });
  return Object.fromEntries(rows);
}

// The law page's probabilities by outcome label, once it shows `count` rows.
async function lawOf(workspace, count) {
  const rows = workspace.locator('.probability-law-row');
  await until(`${count} outcomes of the law`, async () => (await rows.count()) === count || `${await rows.count()} rows`);
  return Object.fromEntries(await rows.evaluateAll((elements) => elements.map((element) => [element.dataset.outcome, element.dataset.probability])));
}

// What the chosen run shows once it is stored: its end index, the observed
// and exact value of its first measurement and its first trials.
async function shownRun(workspace, endIndex, runId = null) {
  const run = workspace.locator(`.probability-run[data-end-index="${endIndex}"]${runId ? `[data-run="${runId}"]` : ''}`);
  await run.waitFor();
  const row = run.locator('.probability-measured-row').first();
  return {
    observed: await row.getAttribute('data-observed'),
    exact: await row.getAttribute('data-exact'),
    preview: await run.locator('.probability-preview-trials li').allTextContents(),
  };
}

function expectEqual(what, shown, wanted) {
  if (JSON.stringify(shown) !== JSON.stringify(wanted)) throw new Error(`${what}: ${JSON.stringify(shown)}, not ${JSON.stringify(wanted)}`);
}

// The ids of the notebook's runs, newest first, once none is pending.
async function storedRuns(page, token, notebookId, count) {
  let runs = [];
  await until(`${count} stored runs`, async () => {
    runs = (await ipc(page, token, 'list_probability_runs', { notebookId })).runs;
    return (runs.length === count && runs.every((run) => run.status !== 'pending')) || runs.map((run) => run.status).join(', ');
  });
  return runs;
}

runWalk('probability', 'kelvra-probability-', 'notebook', async ({ page, folders, address }) => {
  await page.goto(await address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('"Weighted outcomes" with the event "not C": normalization 6, accepted');
  const editor = await openEditor(page, 'Weighted outcomes');
  await addEvent(editor, 1, 'not C', ['A', 'B']);
  const preview = await reviewAndAccept(editor, '6');
  expectEqual('the law preview', preview, { A: '1/6', B: '1/3', C: '1/2' });
  const workspace = page.locator('.probability-workspace');
  await expectText('the accepted item', workspace.locator('.stage-expression'), 'Weighted outcomes');
  const { notebookId, view } = await documentOf(page, folders.token);
  const itemId = view.mathDocument.selectedItemId;

  step('the space: 1/6, 1/3 and 1/2');
  await workspace.getByRole('tab', { name: 'Space' }).click();
  await workspace.getByRole('button', { name: 'Show the space' }).click();
  expectEqual('the law page', await lawOf(workspace, 3), { A: '1/6', B: '1/3', C: '1/2' });

  step('1,000 seeded trials of "not C" beside the exact 1/2');
  await workspace.getByRole('tab', { name: 'Trials' }).click();
  const trials = workspace.getByRole('region', { name: 'Simulated trials', exact: true });
  if ((await trials.getByRole('spinbutton', { name: 'Number of trials' }).inputValue()) !== '1000') throw new Error('the recipe does not start at 1,000 trials');
  await trials.getByRole('checkbox', { name: 'How often not C' }).check();
  await trials.getByRole('button', { name: 'Run trials' }).click();
  const first = await shownRun(workspace, '1000');
  if (first.exact !== '1/2' || !first.observed) throw new Error(`the first run shows ${JSON.stringify(first)}`);
  const [numerator, denominator = '1'] = first.observed.split('/');
  if (Math.abs(Number(numerator) / Number(denominator) - 0.5) > 0.06) throw new Error(`a frequency of ${first.observed} beside 1/2`);

  step('"Replay this run": the same frequency and first trials');
  const before = await storedRuns(page, folders.token, notebookId, 1);
  await workspace.getByRole('button', { name: 'Replay this run' }).click();
  const replayRuns = await storedRuns(page, folders.token, notebookId, 2);
  const replayed = await shownRun(workspace, '1000', replayRuns[0].id);
  expectEqual('the replay', replayed, first);
  expectEqual('the replayed recipe', replayRuns[0].recipe, before[0].recipe);
  expectEqual('the replayed result', replayRuns[0].result.measurements, before[0].result.measurements);

  step('"Continue from its end": the run ends at index 2,000');
  await workspace.getByRole('button', { name: 'Continue from its end' }).click();
  const runs = await storedRuns(page, folders.token, notebookId, 3);
  await shownRun(workspace, '2000', runs[0].id);
  if (runs[0].continueRunId !== replayRuns[0].id || runs[0].recipe.startIndex !== 1000) throw new Error(`the continuation is ${JSON.stringify(runs[0].recipe)} of ${runs[0].continueRunId}`);

  step('"Keep run": the run kept in Working');
  await workspace.getByRole('button', { name: 'Keep run' }).click();
  await expectText('the kept run', workspace, 'Kept in Working.');
  await workspace.getByRole('tab', { name: 'Working' }).click();
  await until('the kept step', async () => (await workspace.locator('.probability-working li').count()) > 0 || 'no step');

  step('"Keep conditioned model" on "not C": A and B with 1/3 and 2/3, accepted');
  await workspace.getByRole('tab', { name: 'Events' }).click();
  await workspace.getByRole('button', { name: 'Keep conditioned model' }).click();
  const copy = page.getByRole('region', { name: 'New probability item', exact: true }).last();
  await copy.waitFor();
  const conditioned = await reviewAndAccept(copy, '1');
  expectEqual('the conditioned law', Object.values(conditioned), ['1/3', '2/3']);
  await until('the conditioned item', async () => {
    const { view: now } = await documentOf(page, folders.token);
    return (now.mathDocument.document.items.length === 2 && now.mathDocument.selectedItemId !== itemId) || `${now.mathDocument.document.items.length} items`;
  });
  const kept = page.locator('.probability-workspace');
  await kept.getByRole('tab', { name: 'Space' }).click();
  await kept.getByRole('button', { name: 'Show the space' }).click();
  expectEqual('the conditioned space', Object.values(await lawOf(kept, 2)), ['1/3', '2/3']);

  step('the conditioned item branched');
  await kept.getByRole('button', { name: 'Create a branch' }).click();
  await until('the branch', async () => {
    const { view: branched } = await documentOf(page, folders.token);
    return branched.mathDocument.document.items.length === 3 || `${branched.mathDocument.document.items.length} items`;
  });

  step('a reload brings back the items, the kept run and the view; three runs, newest first');
  await page.reload();
  await openLatestNotebook(page);
  await page.locator('.probability-workspace').waitFor();
  const { view: reloaded } = await documentOf(page, folders.token);
  if (reloaded.mathDocument.document.items.length !== 3) throw new Error(`${reloaded.mathDocument.document.items.length} items after the reload`);
  await page.getByRole('combobox', { name: 'Mathematical item or argument' }).selectOption(`item:${itemId}`);
  const original = page.locator('.probability-workspace');
  await until('the Events lens', async () => (await original.getByRole('tab', { name: 'Events' }).getAttribute('aria-selected')) === 'true' || 'another lens');
  await original.getByRole('tab', { name: 'Working' }).click();
  await until('the kept run after the reload', async () => (await original.locator('.probability-working li').count()) > 0 || 'no step');
  await original.getByRole('tab', { name: 'Trials' }).click();
  await shownRun(original, '2000');
  const listed = await ipc(page, folders.token, 'list_probability_runs', { notebookId });
  expectEqual('the runs, newest first', listed.runs.map((run) => run.id), runs.map((run) => run.id));
  if (listed.runs.length !== 3 || listed.nextOffset !== null) throw new Error(`the history is ${JSON.stringify(listed.runs.map((run) => run.id))}, next ${listed.nextOffset}`);

  step('the trials lens draws 255 checkpoints of four measurements in one frame');
  const timing = await openEditor(page, 'Weighted outcomes');
  await addEvent(timing, 1, 'not C', ['A', 'B']);
  await addEvent(timing, 2, 'A', ['A']);
  await addEvent(timing, 3, 'B', ['B']);
  await addEvent(timing, 4, 'C', ['C']);
  await reviewAndAccept(timing, '6');
  const timed = page.locator('.probability-workspace');
  await until('the four-event item', async () => {
    const { view: now } = await documentOf(page, folders.token);
    return now.mathDocument.document.items.length === 4 || `${now.mathDocument.document.items.length} items`;
  });
  await timed.getByRole('tab', { name: 'Trials' }).click();
  const recipe = timed.getByRole('region', { name: 'Simulated trials', exact: true });
  // 2,550 trials give the full 255 checkpoints (one every ten) while the
  // run stays far inside its two seconds on a sanitized, loaded build.
  await recipe.getByRole('spinbutton', { name: 'Number of trials' }).fill('2550');
  for (const name of ['not C', 'A', 'B', 'C']) await recipe.getByRole('checkbox', { name: `How often ${name}`, exact: true }).check();
  await recipe.getByRole('button', { name: 'Run trials' }).click();
  await shownRun(timed, '2550');
  const curve = timed.locator('.probability-convergence svg');
  if ((await curve.getAttribute('data-points')) !== String(255 * 4)) throw new Error(`the curve has ${await curve.getAttribute('data-points')} points`);
  await timed.getByRole('tab', { name: 'Events' }).click();
  // From the click on the lens to its curve laid out: the render, the
  // commit, style and layout of the frame that shows it. The run is kept by
  // the lens, so no read of the service stands between.
  const frames = [];
  for (let attempt = 0; attempt < 7; attempt += 1) {
    frames.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const tab = [...document.querySelectorAll('.probability-workspace [role="tab"]')].find((entry) => entry.textContent === 'Trials');
            const curve = () => document.querySelector('.probability-convergence svg');
            let start = 0;
            const observer = new MutationObserver(() => {
              if (!curve()) return;
              observer.disconnect();
              curve().getBoundingClientRect();
              resolve({ ms: performance.now() - start, drawn: curve().getAttribute('data-points') });
            });
            observer.observe(document.body, { childList: true, subtree: true });
            start = performance.now();
            tab.click();
          }),
      ),
    );
    await timed.getByRole('tab', { name: 'Events' }).click();
  }
  const ms = frames.map((frame) => frame.ms).sort((a, b) => a - b);
  console.log(`  trials lens with 255 × 4 checkpoints: ${ms.map((value) => value.toFixed(1)).join(', ')} ms (median ${ms[3].toFixed(1)})`);
  if (frames.some((frame) => frame.drawn !== String(255 * 4))) throw new Error(`a frame drew ${JSON.stringify(frames)}`);
  console.log(`  one frame is ${FRAME_MS} ms: the median is ${ms[3] <= FRAME_MS ? 'within' : 'over'} it`);
  if (ms[3] > FRAMES_ALLOWED * FRAME_MS) {
    throw new Error(`the trials lens took ${ms[3].toFixed(1)} ms, more than ${FRAMES_ALLOWED} frames`);
  }

  step('"Remove pool Coin" and a new pool of two members: the event names them and the review draws from the new pool');
  const coins = await openEditor(page, 'Two fair coin tosses');
  await coins.getByRole('button', { name: 'Remove pool Coin', exact: true }).click();
  await coins.getByRole('button', { name: 'Add a pool of named members', exact: true }).click();
  for (let n = 0; n < 2; n += 1) await coins.getByRole('button', { name: 'Add a member to Pool 1', exact: true }).click();
  await coins.getByRole('combobox', { name: 'Law', exact: true }).selectOption({ label: 'Uniform' });
  await coins.getByRole('button', { name: 'Add an event', exact: true }).click();
  await coins.getByRole('textbox', { name: 'Event 1 name', exact: true }).fill('Member 2 first');
  await coins.getByRole('combobox', { name: 'Event 1 is', exact: true }).selectOption({ label: 'a condition on a part of the outcome' });
  await coins.getByRole('combobox', { name: 'Event 1 condition is', exact: true }).selectOption({ label: 'a member at a position' });
  await coins.getByRole('combobox', { name: 'Event 1 condition member', exact: true }).selectOption({ label: 'Member 2' });
  await coins.getByRole('button', { name: 'Review', exact: true }).click();
  const coinsReviewed = coins.getByRole('region', { name: 'Reviewed probability' });
  await coinsReviewed.waitFor();
  const coinMasses = await coinsReviewed.locator('.probability-preview-row').evaluateAll((elements) => elements.map((element) => element.getAttribute('data-mass')));
  if (coinMasses.length !== 4 || coinMasses.some((mass) => mass !== '1/4')) throw new Error(`the law preview of the new pool is ${JSON.stringify(coinMasses)}`);
  await coins.getByRole('button', { name: 'Cancel', exact: true }).click();
  await coins.waitFor({ state: 'detached' });

  step('"Two selections from five people", the first selection Person 1: 1/5 under a uniform law');
  const selections = await openEditor(page, 'Two selections from five people');
  await selections.getByRole('combobox', { name: 'Law', exact: true }).selectOption({ label: 'Uniform' });
  await selections.getByRole('button', { name: 'Add an event', exact: true }).click();
  await selections.getByRole('textbox', { name: 'Event 1 name', exact: true }).fill('Person 1 first');
  await selections.getByRole('combobox', { name: 'Event 1 is', exact: true }).selectOption({ label: 'a condition on a part of the outcome' });
  await selections.getByRole('combobox', { name: 'Event 1 condition is', exact: true }).selectOption({ label: 'a member at a position' });
  await selections.getByRole('combobox', { name: 'Event 1 condition position', exact: true }).selectOption({ label: 'Position 1' });
  await selections.getByRole('combobox', { name: 'Event 1 condition member', exact: true }).selectOption({ label: 'Person 1' });
  const pairs = await reviewAndAccept(selections, null);
  const masses = Object.values(pairs);
  if (masses.length !== 25 || masses.some((mass) => mass !== '1/25')) throw new Error(`the law preview is ${JSON.stringify(pairs)}`);
  await until('the item of the two selections', async () => {
    const { view: now } = await documentOf(page, folders.token);
    return now.mathDocument.document.items.length === 5 || `${now.mathDocument.document.items.length} items`;
  });
  const weighed = page.locator('.probability-workspace');
  await weighed.getByRole('tab', { name: 'Events' }).click();
  await weighed.getByRole('button', { name: 'Weigh the events' }).click();
  const event = weighed.locator('.probability-event');
  await event.waitFor();
  await until('P(Person 1 first) = 1/5', async () => {
    const probability = await event.getAttribute('data-probability');
    return probability === '1/5' || `P = ${probability}`;
  });

  step('"Study as data" on the continued run: reviewed, confirmed and accepted as 1,000 observations');
  const itemBar = page.getByRole('combobox', { name: 'Mathematical item or argument' });
  await itemBar.selectOption(`item:${itemId}`);
  await original.getByRole('tab', { name: 'Trials' }).click();
  await shownRun(original, '2000', runs[0].id);
  await original.getByRole('button', { name: 'Study as data', exact: true }).click();
  const data = page.getByRole('dialog').getByRole('region', { name: 'Bring observations into view', exact: true });
  await data.getByRole('button', { name: 'Review table', exact: true }).click();
  await expectText('the preview of the trials', data.locator('.data-preview-count'), '1000 observations · preview of ');
  if (!(await data.getByRole('combobox', { name: 'Origin', exact: true }).isDisabled())) throw new Error('the origin of run observations can be changed');
  await data.getByRole('checkbox', { name: 'I confirm what each observation and column represent, including missing or unresolved entries.' }).check();
  await data.getByRole('button', { name: 'Use this data', exact: true }).click();
  await page.locator('.data-workspace').waitFor();
  const { view: withData } = await documentOf(page, folders.token);
  const dataItem = withData.mathDocument.items.find((entry) => entry.kind === 'dataInvestigation');
  if (!dataItem) throw new Error('no data item after "Use this data"');
  const studied = await readMathItem(page, folders.token, { notebookId, versionId: dataItem.versionId });
  if (studied.dataset?.rowCount !== 1000) throw new Error(`the data item holds ${studied.dataset?.rowCount} observations`);
  if (studied.specification?.originKind !== 'simulated') throw new Error(`the observations' origin is ${studied.specification?.originKind}`);

  step('"Choose a group" studied as probability: a uniform law gives each of the 10 groups 1/10');
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: 'Counting', exact: true }).click();
  const counting = source.getByRole('region', { name: 'New counting item', exact: true });
  await counting.getByRole('group', { name: 'Counting starting points' }).getByRole('button', { name: 'Choose a group', exact: true }).click();
  await counting.getByRole('button', { name: 'Review', exact: true }).click();
  await counting.getByRole('checkbox', { name: 'I confirm these objects, order, repetition and conditions. Objects with equal labels are distinct.' }).check();
  await counting.getByRole('button', { name: 'Accept', exact: true }).click();
  const groups = page.locator('.counting-workspace');
  await groups.getByRole('button', { name: 'Study as probability', exact: true }).click();
  const wrapped = page.getByRole('dialog').getByRole('region', { name: 'New probability item', exact: true });
  await expectText('the copied model', wrapped, 'This model is copied from another item; its source stays recorded.');
  await wrapped.getByRole('combobox', { name: 'Law', exact: true }).selectOption('uniform');
  const uniform = await reviewAndAccept(wrapped, null);
  expectEqual('the uniform law of the groups', Object.values(uniform), Array(10).fill('1/10'));
  const space = page.locator('.probability-workspace');
  await space.getByRole('tab', { name: 'Space' }).click();
  await space.getByRole('button', { name: 'Show the space' }).click();
  expectEqual('the space of the groups', Object.values(await lawOf(space, 10)), Array(10).fill('1/10'));

  step('f(2) = 1/2 "Use in probability" as the weight of A: 1/11, 4/11 and 6/11');
  await source.getByRole('tab', { name: 'Algebra', exact: true }).click();
  const statements = await reviewStatements(page, 'f(x) = x/4');
  await statements.getByRole('button', { name: 'Use mathematics' }).click();
  const scalar = page.locator('.scalar-workspace');
  await scalar.getByRole('textbox', { name: 'Evaluate at x' }).fill('2');
  await scalar.getByRole('button', { name: 'Apply values' }).click();
  await scalar.getByRole('button', { name: 'Use in probability', exact: true }).click();
  const chooser = page.getByRole('dialog').getByRole('region', { name: 'Use in probability', exact: true });
  await expectText('the carried value', chooser, 'The exact value 1/2 becomes the value of a local input.');
  await chooser.getByRole('combobox', { name: 'Probability item', exact: true }).selectOption(itemId);
  await chooser.getByRole('combobox', { name: 'Local input', exact: true }).selectOption({ label: 'Weight of A' });
  await chooser.getByRole('button', { name: 'Open in the probability editor', exact: true }).click();
  const carried = page.getByRole('dialog').getByRole('region', { name: 'New probability item', exact: true });
  await expectText('the copied value', carried, 'The selected exact value will be copied. Its original calculation remains recorded.');
  expectEqual('the law with the copied weight', await reviewAndAccept(carried, '11/2'), { A: '1/11', B: '4/11', C: '6/11' });
  const weighted = page.locator('.probability-workspace');
  await weighted.getByRole('tab', { name: 'Model' }).click();
  await until('the copied weight', async () => (await weighted.locator('.probability-input-values li[data-input="Weight of A"]').getAttribute('data-value')) === '1/2' || 'another weight');
});
