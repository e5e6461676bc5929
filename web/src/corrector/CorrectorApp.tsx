// The corrector interface, loaded when the back end names it. Screens that
// show a page name the page's own notation; every other screen writes
// mathematics in the notation of the page's locale.
import { NotationProvider } from '../math/MathText';
import { currentLocale, notationOf } from '../texts/locales';
import CorrectorRoot from './CorrectorRoot';

export default function CorrectorApp() {
  return (
    <NotationProvider notation={notationOf(currentLocale())}>
      <CorrectorRoot />
    </NotationProvider>
  );
}
