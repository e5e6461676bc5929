// Measures read aloud: numbers written out in the scene's language, up to
// 999, with "minus" and the decimals digit by digit.
import type { SceneLanguage } from './model';

const PT_UNITS = ['zero', 'um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez', 'onze', 'doze', 'treze', 'catorze', 'quinze', 'dezasseis', 'dezassete', 'dezoito', 'dezanove'];
const PT_TENS = ['', '', 'vinte', 'trinta', 'quarenta', 'cinquenta', 'sessenta', 'setenta', 'oitenta', 'noventa'];
const PT_HUNDREDS = ['', 'cento', 'duzentos', 'trezentos', 'quatrocentos', 'quinhentos', 'seiscentos', 'setecentos', 'oitocentos', 'novecentos'];
const EN_UNITS = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen', 'nineteen'];
const EN_TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];

// Beyond this a number is read digit by digit.
export const WORDS_UP_TO = 999;
const DECIMALS_READ = 2;

function portuguese(n: number): string {
  if (n < 20) return PT_UNITS[n];
  if (n < 100) return PT_TENS[Math.floor(n / 10)] + (n % 10 ? ` e ${PT_UNITS[n % 10]}` : '');
  if (n === 100) return 'cem';
  return PT_HUNDREDS[Math.floor(n / 100)] + (n % 100 ? ` e ${portuguese(n % 100)}` : '');
}

function english(n: number): string {
  if (n < 20) return EN_UNITS[n];
  if (n < 100) return EN_TENS[Math.floor(n / 10)] + (n % 10 ? `-${EN_UNITS[n % 10]}` : '');
  return `${EN_UNITS[Math.floor(n / 100)]} hundred` + (n % 100 ? ` and ${english(n % 100)}` : '');
}

export function numberWords(value: number, language: SceneLanguage): string {
  const whole = language === 'pt' ? portuguese : english;
  const units = language === 'pt' ? PT_UNITS : EN_UNITS;
  const fixed = Math.abs(value).toFixed(DECIMALS_READ).replace(/0+$/, '').replace(/\.$/, '');
  const [integer, decimals = ''] = fixed.split('.');
  const n = Number(integer);
  const said = n <= WORDS_UP_TO ? whole(n) : [...integer].map((digit) => units[Number(digit)]).join(' ');
  const sign = value < 0 && Number(fixed) !== 0 ? (language === 'pt' ? 'menos ' : 'minus ') : '';
  const point = decimals === '' ? '' : ` ${language === 'pt' ? 'vírgula' : 'point'} ${[...decimals].map((digit) => units[Number(digit)]).join(' ')}`;
  return sign + said + point;
}

// A measure spoken with its unit; degrees have their own word.
export function measureWords(value: number, unit: string, language: SceneLanguage): string {
  return `${numberWords(value, language)} ${unit}`.trim();
}
