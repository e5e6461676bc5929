export function PracticeScreen() {
  return <section className="cx-screen" />;
}
