// The student's side of the live session: the tabs open on the desk, each a
// copy of the corrector in a frame, and what to open when nothing is.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { SCREENS, type Screen } from '../place';
import { tabAddress } from './desk-messages';
import type { Desk, TabPlace } from './desk';
import { tabTitle } from './context';

// A tab that has not drawn is shown anyway after this long.
export const UNDRAWN_SHOWN_AFTER_MS = 3000;

// What the desk offers to open, as far as this build has the screens.
const OPENINGS: Array<{ place: TabPlace; label: () => string }> = [
  { place: { screen: 'write', way: 'hand' }, label: () => words.liveWords.aSheet },
  { place: { screen: 'notebook' }, label: () => words.liveWords.onePage },
  { place: { screen: 'biblioteca' }, label: () => words.liveWords.aBook },
  { place: { screen: 'learn' }, label: () => words.liveWords.aCourse },
];

const offered = () => OPENINGS.filter((opening) => Object.hasOwn(SCREENS, opening.place.screen as Screen));

function Openings({ onOpen }: { onOpen(place: TabPlace): void }) {
  return (
    <div className="lv-openings">
      {offered().map((opening) => (
        <Button key={opening.place.screen} variant="secondary" onClick={() => onOpen(opening.place)}>
          {opening.label()}
        </Button>
      ))}
    </div>
  );
}

export interface DeskViewProps {
  desk: Desk;
  // The tabs whose frames are kept loaded.
  loaded: ReadonlySet<string>;
  onOpen(place: TabPlace): void;
  onActivate(id: string): void;
  onClose(id: string): void;
  onMove(id: string, to: number): void;
  // Each frame as it is drawn, and null as it goes.
  onFrame(id: string, frame: HTMLIFrameElement | null): void;
  // The tabs that have drawn; the active one waits behind a blank until it has.
  drawn?: ReadonlySet<string>;
}

export function DeskView({ desk, loaded, onOpen, onActivate, onClose, onMove, onFrame, drawn }: DeskViewProps) {
  const w = words.liveWords;
  const [choosing, setChoosing] = useState(false);
  // The active tab, once it has waited long enough to be shown undrawn.
  const [waited, setWaited] = useState<string | null>(null);
  const active = desk.active;
  const activeDrawn = drawn === undefined || (active !== null && drawn.has(active));
  useEffect(() => {
    if (active === null || activeDrawn) return undefined;
    const timer = setTimeout(() => setWaited(active), UNDRAWN_SHOWN_AFTER_MS);
    return () => clearTimeout(timer);
  }, [active, activeDrawn]);
  // A frame keeps the address it was opened with: the tab moves by itself
  // and a new address would load it again.
  const addresses = useRef(new Map<string, string>());
  const addressOf = (id: string, place: TabPlace) => {
    let address = addresses.current.get(id);
    if (address === undefined) {
      address = tabAddress(window.location, id, place);
      addresses.current.set(id, address);
    }
    return address;
  };
  const open = (place: TabPlace) => {
    setChoosing(false);
    onOpen(place);
  };

  if (desk.tabs.length === 0) {
    return (
      <div className="lv-desk-empty">
        <h2 className="lv-desk-empty-title">{w.nothingOpen}</h2>
        <p className="cx-lead">{w.nothingOpenLead}</p>
        <Openings onOpen={open} />
      </div>
    );
  }

  const onTabKey = (event: KeyboardEvent, id: string, at: number) => {
    if (!event.altKey) return;
    if (event.key === 'ArrowLeft') onMove(id, at - 1);
    else if (event.key === 'ArrowRight') onMove(id, at + 1);
    else return;
    event.preventDefault();
  };

  return (
    <div className="lv-desk-tabs">
      <div className="lv-tab-bar">
        <div role="tablist" aria-label={w.tabs} className="lv-tab-list">
          {desk.tabs.map((tab, at) => {
            const title = tabTitle(tab, desk);
            const active = tab.id === desk.active;
            return (
              <div key={tab.id} className={active ? 'lv-tab lv-tab-active' : 'lv-tab'}>
                <button
                  type="button"
                  role="tab"
                  id={`lv-tab-${tab.id}`}
                  aria-selected={active}
                  aria-controls={`lv-frame-${tab.id}`}
                  className="lv-tab-name"
                  onClick={() => onActivate(tab.id)}
                  onKeyDown={(event) => onTabKey(event, tab.id, at)}
                >
                  {title}
                </button>
                <button type="button" className="lv-tab-close" aria-label={w.closeTab(title)} title={w.closeTab(title)} onClick={() => onClose(tab.id)}>
                  <span aria-hidden="true">×</span>
                </button>
              </div>
            );
          })}
        </div>
        <Button variant="ghost" size="sm" aria-expanded={choosing} onClick={() => setChoosing(!choosing)}>
          {w.openTab}
        </Button>
      </div>
      {choosing ? <Openings onOpen={open} /> : null}
      <div className="lv-frames">
        {desk.tabs
          .filter((tab) => loaded.has(tab.id))
          .map((tab) => (
            <div
              key={tab.id}
              id={`lv-frame-${tab.id}`}
              role="tabpanel"
              aria-labelledby={`lv-tab-${tab.id}`}
              className={
                tab.id === active && !activeDrawn && waited !== active ? 'lv-frame-holder lv-frame-waiting' : 'lv-frame-holder'
              }
              hidden={tab.id !== desk.active}
            >
              <iframe
                title={tabTitle(tab, desk)}
                className="lv-frame"
                src={addressOf(tab.id, tab.place)}
                ref={(frame) => onFrame(tab.id, frame)}
              />
            </div>
          ))}
      </div>
    </div>
  );
}
