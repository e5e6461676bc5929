// The narrow layout's bar of places at the foot of the top-level screens.
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import { LearnIcon, NotebookIcon, ProductMark } from '../shell/icons';
import './home.css';

export function BottomBar({ current }: { current?: 'today' }) {
  const shell = useShell();
  const home = words.homeWords;
  return (
    <nav className="cx-bottom-bar" aria-label={home.places}>
      <button type="button" className="cx-bottom-place" onClick={() => shell.go_to({ screen: 'notebook' })}>
        <NotebookIcon />
        <span className="cx-bottom-label">{home.notebook}</span>
      </button>
      <button
        type="button"
        className="cx-bottom-place cx-bottom-today"
        aria-current={current === 'today' ? 'page' : undefined}
        onClick={shell.go_home}
      >
        <ProductMark size={24} />
        <span className="cx-bottom-label">{home.today}</span>
      </button>
      <button type="button" className="cx-bottom-place" onClick={() => shell.place.screen !== 'learn' && shell.go_to({ screen: 'learn' })}>
        <LearnIcon />
        <span className="cx-bottom-label">{words.learnWords.learn}</span>
      </button>
    </nav>
  );
}
