export function WriteScreen() {
  return <section className="cx-screen" />;
}
