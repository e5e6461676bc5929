// The front end's table of domains says what the program says of each: its
// folder, its items' kind and its profile, so a domain renamed or a profile
// moved on one side only fails here.
import { describe, expect, it } from 'vitest';

import { DOMAINS } from './domains';

interface Files {
  readdir(folder: URL): Promise<string[]>;
  readFile(file: URL, encoding: 'utf8'): Promise<string>;
}
const NODE_FILES = 'node:fs/promises';
const ROOT = new URL('../../../../', import.meta.url);
const fs = (await import(/* @vite-ignore */ NODE_FILES)) as Files;

describe('the table of domains', () => {
  it.each(Object.entries(DOMAINS))('%s is a workspace folder whose profile the program knows', async (name, domain) => {
    expect(await fs.readdir(new URL('web/src/workspaces/', ROOT))).toContain(name);
    // The data engine's profile is core's, which app/identity/data.h names.
    const places = [...(await fs.readdir(new URL('app/identity/', ROOT))).map((file) => `app/identity/${file}`), 'core/data/profile.h'];
    const identities = await Promise.all(places.map((place) => fs.readFile(new URL(place, ROOT), 'utf8')));
    expect(identities.some((text) => text.includes(`ProfileId = "${domain.profile}"`))).toBe(true);
  });

  it('gives each domain its own item kind and selection', () => {
    const kinds = Object.values(DOMAINS).map((domain) => domain.itemKind);
    const selections = Object.values(DOMAINS).flatMap((domain) => (domain.selection ? [domain.selection] : []));
    expect(new Set(kinds).size).toBe(kinds.length);
    expect(new Set(selections).size).toBe(selections.length);
  });
});
