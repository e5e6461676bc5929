// The one plural choice of the word tables. English and European Portuguese
// agree on it for whole counts: exactly one takes the singular, every other
// count (zero included) the plural.
export const plural = (n: number, one: string, many: string): string => (n === 1 ? one : many);

// A count with its noun: "1 line", "3 lines".
export const counted = (n: number, one: string, many: string): string => `${n} ${plural(n, one, many)}`;
