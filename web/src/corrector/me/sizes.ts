// How large a copy is, as the copy sheet shows it beside each choice: below
// a million bytes in whole kilobytes (at least 1), from a million in
// megabytes, with one decimal below 10 MB, written as the page's language
// writes decimals ("1.3 MB" in English, "1,3 MB" in Portuguese).
import { currentLocale, fixedDecimals } from '../../texts/locales';

const KILOBYTE = 1_000;
const MEGABYTE = 1_000_000;
const DECIMAL_BELOW_MEGABYTES = 10;

export function copySizeText(bytes: number, locale: string = currentLocale()): string {
  const size = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (size < MEGABYTE) return `${Math.max(1, Math.round(size / KILOBYTE))} KB`;
  // Decided on the rounded tenths, so 9,960,000 bytes reads "10 MB", not "10.0 MB".
  const tenths = Math.round(size / (MEGABYTE / 10));
  if (tenths < DECIMAL_BELOW_MEGABYTES * 10) return `${fixedDecimals(tenths / 10, 1, locale)} MB`;
  return `${Math.round(size / MEGABYTE)} MB`;
}
