// End-to-end walks of what leaves the program as a file, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/copies.e2e.mjs
//
// The program saves into its own Downloads folder, which the harness names
// in the program's user-dirs settings. The notebook build exports a notebook;
// the released program makes a copy of its pages in Me and saves it there,
// and a second program, with a home and folders of its own, restores it.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { drawnJpeg, focusOn, introAlreadySeen, pagesListed, places, ProgramFolders, runWalk, step, STEP_TIMEOUT_MS, stopProgram, typePage, until } from './harness.mjs';

// The members of a ZIP archive, read by Python's own reader, which checks
// every member's CRC-32 on the way.
function zipMembers(path) {
  const script = [
    'import sys, zipfile',
    'archive = zipfile.ZipFile(sys.argv[1])',
    'bad = archive.testzip()',
    'print("BAD " + bad if bad else "\\n".join(archive.namelist()))',
  ].join('\n');
  return execFileSync('/usr/bin/python3', ['-c', script, path], { encoding: 'utf8' }).trim().split('\n');
}

async function exportNotebookWithAPhotograph({ page, folders, address }) {
  step('a notebook with a photographed page');
  await page.goto(address);
  await page.getByRole('button', { name: 'Bring a page' }).click();
  const capture = page.getByRole('dialog', { name: 'Bring your thought into the room' });
  await capture.locator('[data-testid="upload-images"]').setInputFiles({
    name: 'board.jpg',
    mimeType: 'image/jpeg',
    buffer: await drawnJpeg(page, 600, 450, 5),
  });
  await capture.locator('.page-tile-status').getByText('Original saved').waitFor();
  await capture.getByRole('button', { name: 'Return to notebook' }).click();
  await capture.waitFor({ state: 'hidden' });

  step('Export in the journal saves it in Downloads');
  await page.getByRole('button', { name: 'Journal' }).click();
  const journal = page.getByRole('main');
  await journal.getByRole('button', { name: 'Export' }).click();
  const toast = page.locator('.nb-toast');
  // Named by the notebook's title and the day.
  await toast.getByText(/^Saved .+-\d{4}-\d{2}-\d{2}\.kelvra in Downloads\.$/).waitFor();
  const name = (await toast.textContent()).match(/^Saved (.+) in Downloads\.$/)[1];

  step('the file there is a whole archive with the notebook and its images, and nothing else was left');
  await until('the saved file', async () => existsSync(join(folders.downloads, name)) || 'absent');
  const names = readdirSync(folders.downloads);
  if (JSON.stringify(names) !== JSON.stringify([name])) throw new Error(`Downloads holds ${JSON.stringify(names)}`);
  const members = zipMembers(join(folders.downloads, name));
  if (members[0] !== 'notebook.json') throw new Error(`members ${JSON.stringify(members)}`);
  if (!members.slice(1).every((member) => /^assets\/[0-9a-f]{64}\.jpg$/.test(member)) || members.length < 2) {
    throw new Error(`members ${JSON.stringify(members)}`);
  }
}

// The day a copy made now is named after, as the page writes it.
function copyDay(now = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  return `${String(now.getFullYear()).padStart(4, '0')}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Me's card, with the file chooser of "Restore a copy" given `path`.
async function restoreFrom(page, path) {
  await places(page).getByRole('button', { name: 'Me' }).click();
  const card = page.getByRole('region', { name: 'Your pages' });
  const chooser = page.waitForEvent('filechooser');
  await card.getByRole('button', { name: 'Restore a copy' }).click();
  await (await chooser).setFiles(path);
  await page.getByRole('heading', { name: 'Restore a copy', level: 1 }).waitFor();
}

async function makeKeepAndRestoreACopy({ page, folders, address }) {
  step('two pages typed in the released program');
  await page.goto(address);
  await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
  await typePage(page, folders.token, ['2x+1=5', '2x=4']);
  await typePage(page, folders.token, ['3x=9', 'x=3']);

  step('Me shows what a copy would weigh, with and without the photographs');
  await places(page).getByRole('button', { name: 'Me' }).click();
  const card = page.getByRole('region', { name: 'Your pages' });
  await card.getByText(/^2 pages/).waitFor();
  await card.getByRole('button', { name: 'Save a copy' }).click();
  const sheet = page.getByRole('dialog', { name: 'Save a copy' });
  await until('both sizes', async () => {
    const sizes = await sheet.locator('.cx-copy-size').allTextContents();
    return (sizes.length === 2 && sizes.every((size) => /^\d+(,\d)? [KM]B$/.test(size))) || `sizes ${JSON.stringify(sizes)}`;
  });

  step('"Save in…" without the photographs: "Stop" has the focus while the copy is made, which lands in the download folder');
  const name = `Kelvra-copy-${copyDay()}.kelvra`;
  await sheet.getByText('Without the photographs').click();
  // The copy is held back until "Stop" has the focus, so the walk sees the
  // focus follow it, whatever the machine's speed.
  let releaseCopy = () => {};
  const copyHeld = new Promise((resolve) => (releaseCopy = resolve));
  await page.route(
    '**/ipc/copy_make',
    async (route) => {
      await copyHeld;
      await route.continue();
    },
    { times: 1 },
  );
  await sheet.getByRole('button', { name: 'Save in…' }).click();
  await focusOn(page, '"Stop" while the copy is made', 'BUTTON Stop');
  releaseCopy();
  await card.getByText('Saved. You can restore it whenever you like.').waitFor();
  await focusOn(page, 'the card\'s button once the sheet is closed', 'BUTTON Save a copy');
  await until('the saved copy', async () => existsSync(join(folders.downloads, name)) || 'absent');
  const names = readdirSync(folders.downloads);
  if (JSON.stringify(names) !== JSON.stringify([name])) throw new Error(`Downloads holds ${JSON.stringify(names)}`);
  const saved = join(folders.downloads, name);

  // A second computer: another home, other folders, another browser profile.
  const other = new ProgramFolders('kelvra-e2e-copies-other-', 'release');
  other.environment.HOME = join(other.folder, 'home');
  let program = other.start();
  const context = await page.context().browser().newContext({ viewport: { width: 1440, height: 960 } });
  try {
    const there = await context.newPage();
    there.setDefaultTimeout(STEP_TIMEOUT_MS);
    await introAlreadySeen(there);

    step('the other program restores it through the file chooser: "2 pages came in", then the page list');
    await there.goto(await program.address);
    await there.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    await restoreFrom(there, saved);
    await there.getByRole('button', { name: 'Restore 2 pages' }).click();
    await there.getByRole('heading', { name: '2 pages came in' }).waitFor();
    await there.getByRole('button', { name: 'See the pages' }).click();
    await until('both pages listed', async () => {
      const rows = await there.locator('.cx-list li:visible').count();
      return rows === 2 || `${rows} rows`;
    });
    if ((await pagesListed(there, other.token)) !== 2) throw new Error('the restored pages are not in the store');

    step('one byte changed: "The file is incomplete or was altered"');
    const bytes = readFileSync(saved);
    bytes[Math.floor(bytes.length / 2)] ^= 0xff;
    const altered = join(other.folder, name);
    writeFileSync(altered, bytes);
    await restoreFrom(there, altered);
    await there.getByRole('heading', { name: 'The file is incomplete or was altered' }).waitFor();
    if ((await pagesListed(there, other.token)) !== 2) throw new Error('the altered copy changed the store');

    step('given the copy as an argument, the program opens it to restore');
    await stopProgram(program.child);
    program = other.start([saved]);
    await there.goto(await program.address);
    await there.getByRole('heading', { name: 'Restore a copy', level: 1 }).waitFor();
    await there.locator('.cx-restore-name').getByText(name).waitFor();
  } finally {
    await context.close();
    await stopProgram(program.child);
    other.remove();
  }
}

await runWalk('copies', 'kelvra-e2e-copies-', 'notebook', exportNotebookWithAPhotograph);
await runWalk('copies of the store', 'kelvra-e2e-store-copies-', 'release', makeKeepAndRestoreACopy);
