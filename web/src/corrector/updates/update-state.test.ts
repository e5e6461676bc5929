import { describe, expect, it } from 'vitest';
import type { Notice } from '../notices';
import {
  compareVersions,
  downloadPercent,
  firstSentence,
  noteParagraphs,
  outdatedUpdateNotices,
  readUpdateOffer,
  readUpdateStatus,
  updateDisplay,
  type UpdateStatus,
} from './update-state';

const notice = (id: string, kind: Notice['kind'] = 'update'): Notice => ({
  id,
  kind,
  title: id,
  text: '',
  action: { label: 'Update', to: 'update' },
  at: 1,
  read: false,
});

describe('version order', () => {
  it.each([
    ['0.1.8', '0.1.7', 1],
    ['0.1.10', '0.1.9', 1],
    ['v0.1.8', '0.1.8', 0],
    ['0.1.8+build.7', '0.1.8-rc.1', 0],
    ['0.2', '0.1.9', 1],
    ['0.2', '0.2.0', 0],
    ['1', '0.9.9', 1],
    ['0.1.8.5', '0.1.8', 0],
    ['x.1.8', '0.1.8', 0],
    ['0.1.7', '0.1.8', -1],
  ])('%s against %s', (a, b, order) => {
    expect(compareVersions(a, b)).toBe(order);
  });

  it('removes the notices of the installed version and of older ones, and keeps newer and other notices', () => {
    const notices = [notice('update-0.1.7'), notice('update-0.1.8'), notice('update-0.1.9'), notice('moved-a'), notice('update-0.1.1', 'lessons')];
    expect(outdatedUpdateNotices(notices, '0.1.8')).toEqual(['update-0.1.7', 'update-0.1.8']);
    expect(outdatedUpdateNotices(notices, 'v0.1.8-dev')).toEqual(['update-0.1.7', 'update-0.1.8']);
  });
});

describe('the notes', () => {
  it.each([
    ['Faster marking. And more.', 'Faster marking.'],
    ['  Line one\ncontinues here. Second.\n\nAnother paragraph.', 'Line one continues here.'],
    ['\r\n\r\nAfter blank lines! Then more', 'After blank lines!'],
    ['No stop at all', 'No stop at all'],
    ['Version 0.1.8 reads 3.5 better. Yes.', 'Version 0.1.8 reads 3.5 better.'],
    ['', null],
    [' \n \n', null],
  ])('%j begins with %j', (notes, sentence) => {
    expect(firstSentence(notes)).toBe(sentence);
  });

  it('splits paragraphs at blank lines and joins the lines inside one', () => {
    expect(noteParagraphs('One\ntwo.\n\n\n  \nThree.\r\n \r\nFour')).toEqual(['One two.', 'Three.', 'Four']);
  });
});

describe('download progress', () => {
  it.each([
    [0, null, null],
    [10, 0, null],
    [0, 200, 0],
    [50, 200, 25],
    [199, 200, 99],
    [200, 200, 100],
    [300, 200, 100],
  ])('%d of %s bytes is %s%%', (received, total, percent) => {
    expect(downloadPercent({ received, total })).toBe(percent);
  });
});

describe('reading the answers', () => {
  it('takes an offer with a version, its notes trimmed, a size only as a byte count', () => {
    expect(readUpdateOffer({ version: '0.1.8', notes: '  New.\n', size: 12, how: 'restart', store: null })).toEqual({
      version: '0.1.8',
      notes: 'New.',
      size: 12,
      how: 'restart',
      store: null,
    });
    for (const size of [-1, 1.5, '12', null, undefined]) expect(readUpdateOffer({ version: '0.1.8', size })?.size).toBeNull();
    expect(readUpdateOffer({ version: '0.1.8' })).toMatchObject({ notes: '', how: 'restart', store: null });
    for (const answer of [null, {}, { version: '' }, { version: 8 }, []]) expect(readUpdateOffer(answer)).toBeNull();
  });

  it('reads a status member by member', () => {
    expect(readUpdateStatus({ stage: 'fetching', version: '0.1.8', received: 5, total: null, why: null, installed: '0.1.7' })).toEqual({
      stage: 'fetching',
      version: '0.1.8',
      received: 5,
      total: null,
      why: null,
      installed: '0.1.7',
    });
    expect(readUpdateStatus({ stage: 'later', received: -3, total: 'x', why: 'reasons' })).toEqual({
      stage: 'none',
      version: null,
      received: 0,
      total: null,
      why: null,
      installed: '',
    });
    expect(readUpdateStatus(null)).toBeNull();
  });

  it('shows each stage of an offer the program restarts into, and nothing of the other roads', () => {
    const offer = { version: '0.1.8', notes: '', size: null, how: 'restart' as const, store: null };
    const status = (stage: UpdateStatus['stage'], why: UpdateStatus['why'] = null): UpdateStatus => ({
      stage,
      version: '0.1.8',
      received: 0,
      total: null,
      why,
      installed: '',
    });
    const shown = (s: UpdateStatus) => updateDisplay({ offer, status: s });
    expect([
      shown(status('none')),
      shown(status('found')),
      shown(status('fetching')),
      shown(status('ready')),
      shown(status('failed', 'signature')),
      shown(status('failed', 'install')),
      shown(status('failed', 'network')),
      shown(status('failed')),
    ]).toEqual([null, 'found', 'fetching', 'ready', 'notPassed', 'notInstalled', 'notDownloaded', 'notDownloaded']);
    expect(updateDisplay({ offer: { ...offer, how: 'installer' }, status: status('found') })).toBeNull();
    expect(updateDisplay({ offer: null, status: status('found') })).toBeNull();
  });
});
