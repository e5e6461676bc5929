// End-to-end walk through the data editor and workspace, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/data.e2e.mjs
//
// heights.csv (24 students in groups A, B and C, their heights in cm with
// one blank and one "NA", and whether they are left-handed) is uploaded and
// reviewed: its heights first read as text. With heights numeric and "NA"
// a missing token, and the groups categorical, the review counts 2 missing
// heights, and the table is used. Excluding missing values, the summary
// gives n 22 and the mean and median this walk computes from the file; the
// histogram on 150, 160, …, 190 counts all 22; the groups are A, B and C; a
// claim on the median is checked when true and refuted when not. A
// corrected height moves the mean, the summary is kept in Working, and a
// reload brings all back. The stored original is the file, byte for byte,
// and it cannot be discarded while the dataset holds it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { documentOf, expectText, ipc, openLatestNotebook, readMathItem, runWalk, step, until } from './harness.mjs';

const FIXTURE = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'heights.csv');
const BYTES = readFileSync(FIXTURE);

// ---- Exact arithmetic on the file's heights -----------------------------------

const gcd = (a, b) => (b === 0n ? (a < 0n ? -a : a) : gcd(b, a % b));
const fraction = (numerator, denominator) => {
  const divisor = gcd(numerator, denominator) || 1n;
  return [numerator / divisor, denominator / divisor];
};
const decimal = (text) => {
  const [whole, digits = ''] = text.split('.');
  return fraction(BigInt(whole + digits), 10n ** BigInt(digits.length));
};
const add = ([a, b], [c, d]) => fraction(a * d + c * b, b * d);
const scale = ([a, b], [c, d]) => fraction(a * c, b * d);
const less = ([a, b], [c, d]) => a * d < c * b;
const written = ([numerator, denominator]) => (denominator === 1n ? `${numerator}` : `${numerator}/${denominator}`);

// The heights of the file, with one of them replaced.
function heights(replaced = {}) {
  const lines = BYTES.toString('utf8').trim().split('\n').slice(1);
  return lines
    .map((line) => line.split(','))
    .map(([student, , height]) => replaced[student] ?? height)
    .filter((height) => height !== '' && height !== 'NA')
    .map(decimal);
}
const mean = (values) => scale(values.reduce(add, [0n, 1n]), [1n, BigInt(values.length)]);
function median(values) {
  const sorted = [...values].sort((x, y) => (less(x, y) ? -1 : less(y, x) ? 1 : 0));
  const middle = (sorted.length - 1) / 2;
  return Number.isInteger(middle) ? sorted[middle] : scale(add(sorted[Math.floor(middle)], sorted[Math.ceil(middle)]), [1n, 2n]);
}

// ---- The walk --------------------------------------------------------------------

const statistic = (workspace, key) => workspace.locator(`.data-statistic[data-stat="${key}"] [data-value]`).first();

async function expectStatistic(workspace, key, value) {
  await until(`the ${key} ${value}`, async () => {
    const shown = await statistic(workspace, key).getAttribute('data-value').catch(() => null);
    return shown === value || `shows ${shown}`;
  });
}

// A column of the editor chosen by its name, with the meaning given.
async function reviewColumn(editor, name, meaning) {
  await editor.getByRole('combobox', { name: 'Column', exact: true }).selectOption({ label: name });
  await editor.getByRole('combobox', { name: 'Meaning', exact: true }).selectOption({ label: meaning });
}

function expectEqual(what, shown, wanted) {
  if (JSON.stringify(shown) !== JSON.stringify(wanted)) throw new Error(`${what}: ${JSON.stringify(shown)}, not ${JSON.stringify(wanted)}`);
}

runWalk('data', 'kelvra-data-', 'notebook', async ({ page, folders, address }) => {
  await page.goto(await address);
  await page.getByRole('button', { name: 'Start thinking' }).click();
  await page.getByRole('heading', { name: 'A blank mathematical page' }).waitFor();

  step('"Choose CSV or TSV": heights.csv goes up, "Original saved. Review its columns."');
  const source = page.getByRole('complementary', { name: 'Original thought' });
  await source.getByRole('tab', { name: 'Data', exact: true }).click();
  const editor = source.getByRole('region', { name: 'Bring observations into view', exact: true });
  await editor.waitFor();
  await editor.locator('input[type="file"]').setInputFiles({ name: 'heights.csv', mimeType: 'text/csv', buffer: BYTES });
  await expectText('the saved original', editor, 'Original saved. Review its columns.');

  step('"Review table": 24 observations, all previewed, heights read as text');
  await editor.getByRole('button', { name: 'Review table', exact: true }).click();
  await expectText('the preview', editor.locator('.data-preview-count'), '24 observations · preview of 24');
  await editor.getByRole('combobox', { name: 'Column', exact: true }).selectOption({ label: 'height_cm' });
  const meaning = await editor.getByRole('combobox', { name: 'Meaning', exact: true }).inputValue();
  if (meaning !== 'text') throw new Error(`height_cm is first read as ${meaning}`);

  step('"One row represents", heights numeric with "NA" missing, groups categorical; reviewed again: 2 missing; "Use this data"');
  await editor.getByRole('textbox', { name: 'One row represents', exact: true }).fill('one student measured once');
  await reviewColumn(editor, 'height_cm', 'Numeric');
  await editor.getByRole('textbox', { name: 'Missing tokens · one per line', exact: true }).fill('NA');
  await reviewColumn(editor, 'group', 'Categorical');
  const levels = await editor.getByRole('textbox', { name: 'Category levels · one label per line', exact: true }).inputValue();
  expectEqual('the levels from the preview', levels.split('\n'), ['A', 'B', 'C']);
  await editor.getByRole('button', { name: 'Review table', exact: true }).click();
  await editor.locator('.data-preview').waitFor();
  await editor.getByRole('combobox', { name: 'Column', exact: true }).selectOption({ label: 'height_cm' });
  await expectText('the quality of the heights', editor.locator('.data-quality-line'), '22 interpreted · 2 missing · 0 unresolved');
  await editor.getByRole('checkbox', { name: 'I confirm what each observation and column represent, including missing or unresolved entries.' }).check();
  await editor.getByRole('button', { name: 'Use this data', exact: true }).click();
  const workspace = page.locator('.data-workspace');
  await workspace.waitFor();
  const { notebookId, view } = await documentOf(page, folders.token);
  const item = view.mathDocument.items.find((entry) => entry.kind === 'dataInvestigation');
  if (!item) throw new Error('no data item after "Use this data"');

  step('Distribution, "Exclude missing values and show counts": n 22, the exact mean and median');
  await workspace.getByRole('tab', { name: 'Distribution' }).click();
  await workspace.getByRole('combobox', { name: 'Missing observation policy' }).selectOption({ label: 'Exclude missing values and show counts' });
  const values = heights();
  await expectStatistic(workspace, 'n', '22');
  await expectStatistic(workspace, 'mean', written(mean(values)));
  await expectStatistic(workspace, 'median', written(median(values)));

  step('a claim on "/median": checked when true, refuted when wrong');
  const claim = workspace.getByRole('region', { name: 'Check an exact claim' });
  await claim.getByRole('textbox', { name: 'Result field' }).fill('/median');
  await claim.getByRole('textbox', { name: 'Proposed exact value' }).fill(written(median(values)));
  await claim.getByRole('button', { name: 'Check claim' }).click();
  await until('the claim checked', async () => (await claim.locator('.data-claim-verdict').getAttribute('data-status').catch(() => null)) === 'checked' || 'not checked');
  await claim.getByRole('textbox', { name: 'Proposed exact value' }).fill('162');
  await claim.getByRole('button', { name: 'Check claim' }).click();
  await until('the claim refuted', async () => (await claim.locator('.data-claim-verdict').getAttribute('data-status').catch(() => null)) === 'refuted' || 'not refuted');

  step('the histogram on 150, 160, 170, 180, 190 counts all 22 heights');
  await workspace.getByRole('textbox', { name: 'Histogram edges · exact numbers' }).fill('150, 160, 170, 180, 190');
  await workspace.getByRole('button', { name: 'Histogram', exact: true }).click();
  const bins = workspace.locator('.data-histogram .data-bin');
  await until('four bins', async () => (await bins.count()) === 4 || `${await bins.count()} bins`);
  const counts = await bins.evaluateAll((elements) => elements.map((element) => Number(element.getAttribute('data-count'))));
  if (counts.reduce((sum, count) => sum + count, 0) !== 22) throw new Error(`the bins count ${JSON.stringify(counts)}`);

  step('Groups by group: A, B and C');
  await workspace.getByRole('tab', { name: 'Groups' }).click();
  const groups = workspace.locator('.data-groups .data-group');
  await until('three groups', async () => (await groups.count()) === 3 || `${await groups.count()} groups`);
  const groupKeys = await groups.evaluateAll((elements) => elements.map((element) => element.getAttribute('data-key')));
  expectEqual('the groups', groupKeys, ['c:A', 'c:B', 'c:C']);

  step('a corrected height moves the mean');
  await workspace.getByRole('tab', { name: 'Data', exact: true }).click();
  const secondHeight = workspace.locator('.data-rows tbody tr').nth(1).locator('td[data-column] button').nth(2);
  await secondHeight.click();
  const correction = workspace.getByRole('region', { name: 'Correct cell value' });
  await expectText('the original entry', correction.locator('.data-original-entry'), '158');
  await correction.getByRole('textbox', { name: 'Corrected entry' }).fill('168');
  await correction.getByRole('button', { name: 'Apply correction' }).click();
  await until('the corrected version', async () => {
    const { view: now } = await documentOf(page, folders.token);
    const entry = now.mathDocument.items.find((candidate) => candidate.itemId === item.itemId);
    return (entry && entry.versionId !== item.versionId) || 'the same version';
  });
  await workspace.getByRole('tab', { name: 'Distribution' }).click();
  const corrected = heights({ s02: '168' });
  await expectStatistic(workspace, 'mean', written(mean(corrected)));
  if (written(mean(corrected)) === written(mean(values))) throw new Error('the correction leaves the mean as it was');

  step('"Keep in Working", then a reload brings the item, its view and the kept analysis back');
  await workspace.getByRole('button', { name: 'Keep in Working' }).first().click();
  await until('the kept step', async () => (await workspace.locator('.data-working li').count()) > 0 || 'no step');
  // The lens is saved with the view a moment after the click.
  await until('the Working lens saved', async () => {
    const saved = await ipc(page, folders.token, 'read_data_view', { notebookId });
    return saved?.items?.[item.itemId]?.lens === 'working' || `lens ${saved?.items?.[item.itemId]?.lens}`;
  });
  await page.reload();
  await openLatestNotebook(page);
  const reloaded = page.locator('.data-workspace');
  await reloaded.waitFor();
  await until('the Working lens', async () => (await reloaded.getByRole('tab', { name: 'Working' }).getAttribute('aria-selected')) === 'true' || 'another lens');
  await until('the kept step after the reload', async () => (await reloaded.locator('.data-working li').count()) > 0 || 'no step');
  await reloaded.getByRole('tab', { name: 'Distribution' }).click();
  await expectStatistic(reloaded, 'mean', written(mean(corrected)));

  step('read_data_original gives back the file; discard_data_import: "The original is retained by a dataset."');
  const { view: last } = await documentOf(page, folders.token);
  const current = last.mathDocument.items.find((entry) => entry.itemId === item.itemId);
  const detail = await readMathItem(page, folders.token, { notebookId, versionId: current.versionId });
  const assetId = (detail.dataset.sources ?? []).map((entry) => entry.assetId).find((id) => typeof id === 'string');
  if (!assetId) throw new Error(`the dataset names no original: ${JSON.stringify(detail.dataset.sources)}`);
  const original = await ipc(page, folders.token, 'read_data_original', { notebookId, assetId, offset: 0 });
  if (original.byteLength !== BYTES.length || Buffer.from(original.bytes).compare(BYTES) !== 0) throw new Error(`the original holds ${original.byteLength} other bytes`);
  const discard = await ipc(page, folders.token, 'discard_data_import', {
    commandId: 'data-discard-1',
    notebookId,
    expectedRevision: last.notebook.revision,
    payload: { importId: assetId },
  }).then(
    () => 'accepted',
    (failure) => String(failure.message),
  );
  if (!discard.includes('The original is retained by a dataset.')) throw new Error(`the discard answered ${discard}`);
});
