// Placeholder until the screen is built.
export default function BookScreen() {
  return <div className="cx-screen" />;
}
