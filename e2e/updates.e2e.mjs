// End-to-end walk of the introduction film and of an update, against a copy
// of the real program served on loopback from a folder of its own, the
// product service's fake offering signed packages, and Debian's headless
// chromium:
//
//   KELVRA_BIN=/path/to/kelvra KELVRA_SERVICE_FAKE=/path/to/kelvra_service_fake node e2e/updates.e2e.mjs
//
// On a first start the film plays; it pauses, goes to its next part and is
// skipped, does not come back on a reload, and Me plays it again. A
// tampered 0.1.8 is refused and nothing is unpacked; 0.1.9 is offered,
// its download is cut off and resumed with one range, and "Restart and
// update" puts the package's program in the folder and runs it.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { places, runWalk, step, until } from './harness.mjs';
import { ServiceFake } from './service_fake.mjs';

const ARCH = process.arch === 'arm64' ? 'aarch64' : 'x86_64';

// The program a package brings: it says it ran, and with what.
const standIn = (marker) => `#!/bin/sh\necho "stand-in ran $*" > '${marker}'\n`;

// Signed update packages in the fake's form: "<v>.zip" (a stored archive
// holding the program), its minisign signature with the trusted comment the
// updater asks for, and its notes. Answers the public-key file's base64 text.
function makePackages(folder, versions, program) {
  mkdirSync(folder, { recursive: true });
  const key = join(folder, '..', 'updates.pub');
  const secret = join(folder, '..', 'updates.key');
  execFileSync('minisign', ['-G', '-W', '-p', key, '-s', secret], { stdio: 'ignore' });
  for (const version of versions) {
    const archive = join(folder, `${version}.zip`);
    // A regular file (0o100000) that may run, made on Unix.
    execFileSync('python3', [
      '-c',
      'import sys, zipfile\n' +
        'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:\n' +
        '    info = zipfile.ZipInfo("kelvra")\n' +
        '    info.external_attr = 0o100755 << 16\n' +
        '    z.writestr(info, sys.argv[2])\n',
      archive,
      program,
    ]);
    execFileSync('minisign', ['-S', '-s', secret, '-m', archive, '-t', `kelvra ${version} linux ${ARCH}`], { stdio: 'ignore' });
    writeFileSync(join(folder, `${version}.notes`), `Pages open faster in ${version}. Other small fixes.\n`);
  }
  // The setting holds the whole public-key file, in base64.
  return readFileSync(key).toString('base64');
}

async function control(fake, path) {
  const answer = await fetch(`${fake.origin}${path}`, { method: 'POST' });
  if (!answer.ok) throw new Error(`${path}: ${answer.status}`);
}

async function log(fake) {
  return (await fetch(`${fake.origin}/fake/updates/log`)).json();
}

async function walkFilmAndUpdate({ page, folders, restart }) {
  const program = join(folders.folder, 'program');
  mkdirSync(program);
  copyFileSync(folders.program, join(program, 'kelvra'));
  const marker = join(folders.folder, 'stand-in-ran');
  const key = makePackages(join(folders.folder, 'packages'), ['0.1.8', '0.1.9'], standIn(marker));
  const fake = await ServiceFake.start(['--updates', join(folders.folder, 'packages')]);
  try {
    await control(fake, '/fake/updates/offer?version=0.1.8');
    await control(fake, '/fake/updates/fault?kind=tamper');
    folders.program = join(program, 'kelvra');
    Object.assign(folders.environment, { KELVRA_TEST_PROVIDER_ORIGIN: fake.origin, KELVRA_TEST_UPDATER_KEY: key });

    step('the first start plays the introduction film');
    await page.goto(await restart());
    const film = page.getByRole('dialog', { name: "Kelvra's introduction" });
    await film.waitFor();

    step('paused, "Next part" goes on to "The scribe" and "Problem 24", and "Skip" ends it');
    await film.getByRole('button', { name: 'Pause' }).click();
    const position = film.locator('.cx-intro-position');
    const controls = film.getByRole('group', { name: 'Film controls' });
    const nextPart = controls.getByRole('button', { name: 'Next part' });
    // On a busy machine the film may have left its short first part before the pause lands:
    // go back part by part to the cover, whose position the next steps count from.
    await position.waitFor();
    for (let back = 0; !(await position.textContent()).startsWith('Cover'); back += 1) {
      if (back === 10) throw new Error(`"Previous part" never reached the cover: ${await position.textContent()}`);
      const shown = await position.textContent();
      await controls.getByRole('button', { name: 'Previous part' }).click();
      await page.waitForFunction((before) => document.querySelector('.cx-intro-position')?.textContent !== before, shown);
    }
    await nextPart.click();
    await position.filter({ hasText: 'The scribe' }).waitFor();
    await nextPart.click();
    await position.filter({ hasText: 'Problem 24' }).waitFor();
    await film.getByRole('button', { name: 'Skip' }).click();
    await film.waitFor({ state: 'hidden' });
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();

    step('a tampered 0.1.8: "It did not pass the check.", and nothing unpacked');
    const offered = (version) => page.locator('.cx-update').filter({ hasText: `New version · ${version}` });
    await offered('0.1.8').getByRole('button', { name: 'Update' }).click();
    await page.locator('.cx-update').getByText('It did not pass the check.').waitFor();
    if (existsSync(join(program, '.kelvra-next'))) throw new Error('a refused package was unpacked');

    step('a reload shows no film; Me plays it again');
    await control(fake, '/fake/updates/fault?kind=none');
    await control(fake, '/fake/updates/offer?version=0.1.9');
    await page.reload();
    await page.getByRole('heading', { name: 'Today', level: 1 }).waitFor();
    if ((await film.count()) > 0) throw new Error('the film came back');
    await places(page).getByRole('button', { name: 'Me' }).click();
    await page.getByRole('button', { name: /Watch the introduction again/ }).click();
    await film.waitFor();
    await film.getByRole('button', { name: 'Skip' }).click();
    await film.waitFor({ state: 'hidden' });

    step('0.1.9: "What\'s new", then a download cut off: "I couldn\'t download"');
    await offered('0.1.9').getByRole('button', { name: "What's new" }).click();
    const notes = page.getByRole('dialog', { name: "What's new in 0.1.9" });
    await notes.getByText('Pages open faster in 0.1.9.').waitFor();
    await notes.getByRole('button', { name: 'Later' }).click();
    await control(fake, '/fake/updates/fault?kind=close');
    await offered('0.1.9').getByRole('button', { name: 'Update' }).click();
    await page.locator('.cx-update').getByText("I couldn't download 0.1.9").waitFor();

    step('"Try again" resumes with one range: "0.1.9 is ready"');
    await page.locator('.cx-update').getByRole('button', { name: 'Try again' }).click();
    await page.locator('.cx-update').getByText('0.1.9 is ready').waitFor();
    const fetched = await log(fake);
    if (fetched.ranges !== 1) throw new Error(`ranges ${JSON.stringify(fetched)}`);

    step('"Restart and update": the package\'s program is in the folder, and it ran');
    await page.locator('.cx-update').getByRole('button', { name: 'Restart and update' }).click();
    // The stand-in's shell makes the file before it writes its line.
    await until('the new program ran', async () => (existsSync(marker) && readFileSync(marker, 'utf8').includes('stand-in ran')) || 'not yet');
    if (!readFileSync(marker, 'utf8').includes('--serve')) throw new Error(`ran as ${readFileSync(marker, 'utf8')}`);
    if (readFileSync(join(program, 'kelvra'), 'utf8') !== standIn(marker)) throw new Error('the folder kept the old program');
    if (!existsSync(join(program, '.kelvra-previous'))) throw new Error('no previous program kept');
  } finally {
    fake.stop();
  }
}

await runWalk('updates', 'kelvra-e2e-updates-', 'release', walkFilmAndUpdate, { firstStart: true });
