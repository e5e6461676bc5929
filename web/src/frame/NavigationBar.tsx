// The top bar shared by the notebook interface and the visual exploration.
import { type ReactNode } from 'react';
import { navbarWords } from '../texts/notebook-words';
import { Button, cn } from '../ui/button';
import { IconTooltip } from './IconTooltip';
import { Menu, type MenuItem } from './Menu';
import './frame.css';
import type { FramePage } from './hooks';

export interface NavigationBarProps {
  page: FramePage;
  navigate: (page: FramePage) => void;
  canGoBack: boolean;
  canGoForward: boolean;
  goBack: () => void;
  goForward: () => void;
  colorMode: 'light' | 'dark';
  toggleColorMode: () => void;
  onTour?: () => void;
  onAbout?: () => void;
  sourceVisible?: boolean;
  companionVisible?: boolean;
  onToggleSource?: () => void;
  onToggleCompanion?: () => void;
  onCompare?: () => void;
  onSave?: () => void;
  onResetLayout?: () => void;
  notebookTitle?: string;
  nativeNotebook?: boolean;
  onHistory?: () => void;
  onClear?: () => void;
}

const PAGE_NAMES: Record<FramePage, string> = {
  desk: navbarWords.yourDesk,
  workspace: navbarWords.anInvestigation,
  discover: navbarWords.discover,
  studio: navbarWords.structureStudio,
  journal: navbarWords.journal,
};

function Icon({ children }: { children: ReactNode }) {
  return (
    <span className="nav-icon" aria-hidden="true">
      {children}
    </span>
  );
}

function OptionsMenu({ groups }: { groups: MenuItem[][] }) {
  return (
    <Menu
      label={navbarWords.moreOptions}
      groups={groups}
      trigger={(props) => (
        <IconTooltip label={navbarWords.moreOptions}>
          <Button {...props} variant="ghost" size="icon" aria-label={navbarWords.moreOptions}>
            <Icon>⋯</Icon>
          </Button>
        </IconTooltip>
      )}
    />
  );
}

export function NavigationBar(props: NavigationBarProps) {
  const { page, navigate, nativeNotebook } = props;
  const onWorkspace = page === 'workspace';
  const current =
    onWorkspace && props.notebookTitle ? (
      <IconTooltip label={props.notebookTitle}>
        <span className="breadcrumb-current breadcrumb-title" aria-current="page">
          {props.notebookTitle}
        </span>
      </IconTooltip>
    ) : (
      <span className="breadcrumb-current" aria-current="page">
        {PAGE_NAMES[page]}
      </span>
    );

  const workspaceItems: MenuItem[] = [];
  if (onWorkspace) {
    if (props.onCompare) workspaceItems.push({ label: navbarWords.compare, act: props.onCompare });
    if (props.onSave) {
      workspaceItems.push({ label: nativeNotebook ? navbarWords.renameInvestigation : navbarWords.keepThis, act: props.onSave });
    }
    if (props.onResetLayout) workspaceItems.push({ label: navbarWords.resetLayout, act: props.onResetLayout });
    if (props.onHistory) workspaceItems.push({ label: navbarWords.history, act: props.onHistory });
    if (props.onClear) workspaceItems.push({ label: navbarWords.clearCurrentThought, act: props.onClear });
  }
  const generalItems: MenuItem[] = [];
  if (props.onTour) generalItems.push({ label: nativeNotebook ? navbarWords.notebookGuide : navbarWords.takeAWalk, act: props.onTour });
  if (props.onAbout) {
    generalItems.push({ label: nativeNotebook ? navbarWords.aboutKelvra : navbarWords.aboutThisExploration, act: props.onAbout });
  }

  const mainPages: [FramePage, string, string][] = [
    ['workspace', 'Explore', '✎'],
    ['discover', 'Discover', '✦'],
    ['journal', 'Journal', '❏'],
  ];

  return (
    <header className={cn('topbar', onWorkspace && 'workspace-navbar')}>
      <div className="topbar-start">
        {onWorkspace && props.onToggleSource ? (
          <IconTooltip label={props.sourceVisible ? navbarWords.collapseSource : navbarWords.expandSource}>
            <Button
              id="source-toggle"
              variant="ghost"
              size="icon"
              aria-label={props.sourceVisible ? navbarWords.collapseSource : navbarWords.expandSource}
              aria-expanded={props.sourceVisible ?? false}
              aria-controls="source-panel"
              onClick={props.onToggleSource}
            >
              <Icon>◧</Icon>
            </Button>
          </IconTooltip>
        ) : null}
        <IconTooltip label={navbarWords.back}>
          <Button variant="ghost" size="icon" aria-label={navbarWords.back} disabled={!props.canGoBack} onClick={props.goBack}>
            <Icon>←</Icon>
          </Button>
        </IconTooltip>
        <IconTooltip label={navbarWords.forward}>
          <Button variant="ghost" size="icon" aria-label={navbarWords.forward} disabled={!props.canGoForward} onClick={props.goForward}>
            <Icon>→</Icon>
          </Button>
        </IconTooltip>
        <nav aria-label={navbarWords.breadcrumb} className="breadcrumb">
          {page === 'desk' ? (
            current
          ) : (
            <>
              <button type="button" className="breadcrumb-link" onClick={() => navigate('desk')}>
                {navbarWords.yourDesk}
              </button>
              <span className="breadcrumb-separator" aria-hidden="true">
                /
              </span>
              {current}
            </>
          )}
        </nav>
      </div>
      <div className="topbar-centre">
        <button type="button" className="brand-mark" aria-label={navbarWords.kelvraHome} onClick={() => navigate('desk')}>
          <span aria-hidden="true">Kelvra</span>
        </button>
      </div>
      <div className="topbar-end">
        <nav aria-label={navbarWords.mainNavigation} className="main-nav">
          {mainPages.map(([target, label, glyph]) => {
            const active = target === 'discover' ? page === 'discover' || page === 'studio' : page === target;
            return (
              <IconTooltip key={target} label={label}>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={label}
                  aria-current={active ? 'page' : undefined}
                  className={cn(active && 'nav-active')}
                  onClick={() => navigate(target)}
                >
                  <Icon>{glyph}</Icon>
                </Button>
              </IconTooltip>
            );
          })}
        </nav>
        <IconTooltip label={props.colorMode === 'dark' ? navbarWords.useLightMode : navbarWords.useDarkMode}>
          <Button
            variant="ghost"
            size="icon"
            aria-label={props.colorMode === 'dark' ? navbarWords.useLightMode : navbarWords.useDarkMode}
            onClick={props.toggleColorMode}
          >
            <Icon>{props.colorMode === 'dark' ? '☼' : '☾'}</Icon>
          </Button>
        </IconTooltip>
        <OptionsMenu groups={[workspaceItems, generalItems]} />
        {onWorkspace && props.onToggleCompanion ? (
          <IconTooltip label={props.companionVisible ? navbarWords.collapseCompanion : navbarWords.expandCompanion}>
            <Button
              id="companion-toggle"
              variant="ghost"
              size="icon"
              aria-label={props.companionVisible ? navbarWords.collapseCompanion : navbarWords.expandCompanion}
              aria-expanded={props.companionVisible ?? false}
              aria-controls="companion-panel"
              onClick={props.onToggleCompanion}
            >
              <Icon>◨</Icon>
            </Button>
          </IconTooltip>
        ) : null}
      </div>
    </header>
  );
}
