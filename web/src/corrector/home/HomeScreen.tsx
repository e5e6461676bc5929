export function HomeScreen() {
  return <section className="cx-screen" />;
}
