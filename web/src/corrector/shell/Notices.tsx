// The bell with its unread count, and the panel of notices it opens.
import { useState, useSyncExternalStore } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { Notice, NoticeStore } from '../notices';
import { BellIcon } from './icons';

export function useNotices(store: NoticeStore): readonly Notice[] {
  return useSyncExternalStore(
    (notify) => store.subscribe(notify),
    () => store.notices,
  );
}

export function Bell({ store, onAct, compact = false }: { store: NoticeStore; onAct: (notice: Notice) => void; compact?: boolean }) {
  const notices = useNotices(store);
  const [open, setOpen] = useState(false);
  const shell = words.shellWords;
  const unread = notices.filter((notice) => !notice.read).length;
  const label = unread > 0 ? shell.notificationsWithCount(unread) : shell.notifications;
  const act = (notice: Notice) => {
    store.markRead(notice.id);
    setOpen(false);
    onAct(notice);
  };
  return (
    <>
      <button type="button" className="cx-bell" aria-label={label} title={label} onClick={() => setOpen(true)}>
        <BellIcon />
        {compact ? null : <span className="cx-side-label">{shell.notifications}</span>}
        {unread > 0 ? (
          <span className="cx-badge" aria-hidden="true">
            {unread}
          </span>
        ) : null}
      </button>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        title={shell.notifications}
        className="cx-notices"
        footer={
          <Button variant="ghost" disabled={unread === 0} onClick={() => store.markAllRead()}>
            {shell.markAllRead}
          </Button>
        }
      >
        <NoticeItems notices={notices} onAct={act} />
      </Dialog>
    </>
  );
}

function NoticeItems({ notices, onAct }: { notices: readonly Notice[]; onAct: (notice: Notice) => void }) {
  if (notices.length === 0) return <p className="cx-notices-empty">{words.shellWords.noNotices}</p>;
  return (
    <ul className="cx-notices-list">
      {notices.map((notice) => (
        <li key={notice.id} className={notice.read ? 'cx-notice' : 'cx-notice cx-notice-unread'}>
          <p className="cx-notice-title">{notice.title}</p>
          <p className="cx-notice-text">{notice.text}</p>
          <Button variant="outline" size="sm" onClick={() => onAct(notice)}>
            {notice.action.label}
          </Button>
        </li>
      ))}
    </ul>
  );
}

// The same notices laid in a screen, where the narrow layout keeps them; a
// screen with none says nothing of them.
export function NoticeList({ store, onAct }: { store: NoticeStore; onAct: (notice: Notice) => void }) {
  const notices = useNotices(store);
  const shell = words.shellWords;
  const unread = notices.filter((notice) => !notice.read).length;
  if (notices.length === 0) return null;
  return (
    <section className="cx-notices cx-notices-inline" aria-label={shell.notifications}>
      <div className="cx-notices-head">
        <h2 className="cx-part-title">{shell.notifications}</h2>
        <Button variant="ghost" size="sm" disabled={unread === 0} onClick={() => store.markAllRead()}>
          {shell.markAllRead}
        </Button>
      </div>
      <NoticeItems
        notices={notices}
        onAct={(notice) => {
          store.markRead(notice.id);
          onAct(notice);
        }}
      />
    </section>
  );
}
