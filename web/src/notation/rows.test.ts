import { describe, expect, it } from 'vitest';
import notationFile from '../../../src/shared/notation.json';
import { LOCALES, notationOf, type LocaleId } from '../texts/locales';
import { NOTATION_ROWS, SOURCE_ROW, notationById } from './rows';

describe('the notation rows', () => {
  it('are the rows of the shared file, each with its code as id', () => {
    expect(Object.keys(NOTATION_ROWS)).toEqual(['en', 'en-GB', 'fr', 'es', 'pt']);
    for (const [code, row] of Object.entries(notationFile.rows)) {
      const { id, keys, ...members } = NOTATION_ROWS[code];
      expect(id).toBe(code);
      expect({ ...members, keys }).toEqual({ ...row, keys: { of: 'of' in row.keys ? row.keys.of : null } });
    }
    expect(SOURCE_ROW.id).toBe(notationFile.source);
  });

  it('keep what the file writes: the narrow no-break space and the missing key letters', () => {
    expect(notationById('pt').thousands).toBe('\u202f');
    expect(notationById('fr').thousands).toBe('\u202f');
    expect(notationById('en').keys.of).toBeNull();
    expect(notationById('es').keys.of).toBe('d');
    expect(notationById('en-GB').functions.cosecant).toBe('cosec');
  });

  it('are named by every display language', () => {
    const expected: Record<LocaleId, string> = { 'en-US': 'en', 'en-GB': 'en-GB', 'fr-FR': 'fr', 'es-ES': 'es', 'pt-BR': 'pt' };
    expect(Object.keys(LOCALES).sort()).toEqual(Object.keys(expected).sort());
    for (const [locale, code] of Object.entries(expected)) {
      expect(notationOf(locale)).toBe(code);
      expect(Object.keys(notationFile.rows)).toContain(code);
    }
  });
});
