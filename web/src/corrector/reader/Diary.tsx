// Placeholder until the screen is built.
export default function Diary() {
  return <div className="cx-screen" />;
}
