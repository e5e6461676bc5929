// Placeholder until the screen is built.
export default function Reader() {
  return <div className="cx-screen" />;
}
