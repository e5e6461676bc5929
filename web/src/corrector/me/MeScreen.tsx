// Me: what the corrector knows of the student: the copies card, the account
// while signed in, the usual mistakes, the pages, the settings, and deleting
// everything.
import { useEffect, useRef } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import { NoticeList } from '../shell/Notices';
import { AccountSection, signOut } from './AccountSection';
import { CopiesCard } from './CopiesCard';
import { SettingsSection } from './SettingsSection';
import { ForgetEverythingSection, UsualMistakesSection, YourPages } from './WhatIKnow';
import './me.css';

export function MeScreen() {
  const shell = useShell();
  const { place, go_to, wide, notices, actOnNotice, account } = shell;
  const openAtOnce = place.screen === 'me' && place.copy === true;
  const w = words.copiesWords;
  const m = words.meWords;
  return (
    <div className="cx-me">
      <BackBar />
      <header className="cx-head">
        {account.signedIn ? (
          <p className="cx-eyebrow">
            {m.meOf} {account.shown}{' '}
            <Button variant="ghost" size="sm" onClick={() => void signOut(shell)}>
              {m.switchAccount}
            </Button>
          </p>
        ) : (
          <p className="cx-eyebrow">{w.me}</p>
        )}
        <h1 className="cx-title">{w.title}</h1>
        <p className="cx-lead">{w.lead(words.deviceWords.pagesPlace)}</p>
      </header>
      {/* Wide, the column offers the live session; narrow, it is here. */}
      {!wide && account.signedIn && !shell.deskTab ? (
        <Button variant="secondary" className="cx-me-live" onClick={() => go_to({ screen: 'live' })}>
          {words.liveWords.entry}
        </Button>
      ) : null}
      {/* Wide, the notices are behind the column's bell. */}
      {wide ? null : <NoticeList store={notices} onAct={actOnNotice} />}
      {/* A closed sheet does not open again when the place is read back. */}
      <CopiesCard openAtOnce={openAtOnce} onSheetClosed={() => openAtOnce && go_to({ screen: 'me' }, true)} />
      <AccountSection />
      <UsualMistakesSection />
      <YourPages />
      <SettingsSection />
      <ForgetEverythingSection />
    </div>
  );
}

// Made copies are handed straight from the sheet on a computer, so the
// screen that hands one on a phone leads to Me.
export function CopiedScreen() {
  const { go_to } = useShell();
  const left = useRef(false);
  useEffect(() => {
    if (left.current) return;
    left.current = true;
    go_to({ screen: 'me' }, true);
  }, [go_to]);
  return null;
}
