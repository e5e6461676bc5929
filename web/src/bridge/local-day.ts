// The local date as the names of the files the shell writes carry it
// (YYYY-MM-DD): the student's own day, not the UTC one.
export function localDay(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${String(now.getFullYear()).padStart(4, '0')}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}
