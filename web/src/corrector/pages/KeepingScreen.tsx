export function KeepingScreen() {
  return <section className="cx-screen" />;
}
