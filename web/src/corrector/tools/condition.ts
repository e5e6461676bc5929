// When a lesson's item offers the tools panel in its help: when its
// statement asks for work a student does with a calculator beside the
// sheet — an approximation, a logarithm, a mean, median or standard
// deviation, or a sine, cosine or tangent of an angle that no table of
// exact values holds.

// Angles whose sine, cosine and tangent are worked exactly by hand.
export const EXACT_ANGLE_STEP_DEGREES = 15;

const APPROXIMATION = /≈|\\approx(?![a-z])/;
const LOGARITHM = /(?<![\p{L}])(?:log|ln)(?![a-z])|\\(?:log|ln)(?![a-z])|logaritm|logarithm/iu;
// Portuguese and English names of the three statistics; "mean" alone is a
// common verb in English, so it counts only as "the mean" or "a mean".
const STATISTIC = /(?<![\p{L}])(?:média|mediana|desvio[-\s]padrão|median|standard deviation|(?:the|a|arithmetic) mean)(?![\p{L}])/iu;
// A sine, cosine or tangent of a number of degrees: "sen 20°", "sin(37º)",
// "\sin 20^\circ", "\tan\left(10^{\circ}\right)".
const TRIGONOMETRY =
  /(?<![\p{L}])\\?(?:sen|sin|cos|tg|tan)\s*(?:\\left\s*)?[({]?\s*(-?\d+(?:[.,]\d+)?)\s*(?:°|º|\^\s*\{?\s*\\circ\s*\}?|\\degree|\s*graus|\s*degrees)/giu;

const isExactAngle = (degrees: string): boolean => {
  const value = Number(degrees.replace(',', '.'));
  return Number.isInteger(value) && value % EXACT_ANGLE_STEP_DEGREES === 0;
};

export function statementNeedsTools(statement: string): boolean {
  if (APPROXIMATION.test(statement) || LOGARITHM.test(statement) || STATISTIC.test(statement)) return true;
  for (const found of statement.matchAll(TRIGONOMETRY)) {
    if (!isExactAngle(found[1])) return true;
  }
  return false;
}
