// End-to-end walks of what leaves the program as a file, against the real
// program served on loopback and Debian's headless chromium:
//
//   KELVRA_BIN=/path/to/kelvra node e2e/copies.e2e.mjs
//
// The program saves into its own Downloads folder, which the harness names
// in the program's user-dirs settings.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { drawnJpeg, runWalk, step, until } from './harness.mjs';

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
  await toast.getByText(/^Saved Kelvra-[0-9a-f-]{36}-\d+\.kelvra in Downloads\.$/).waitFor();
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

runWalk('copies', 'kelvra-e2e-copies-', 'notebook', exportNotebookWithAPhotograph);
