// The stage's content as the chosen composition lays it out: the work alone,
// the work above its chronicle, or the work above two summaries side by side.
// Each pair keeps its stored share and its own divider; a pair too small for
// both panes folds into tabs.
import { useRef, type ReactNode } from 'react';
import { cn } from '../ui/button';
import { composeStage, type ComposedPair, type StageRegion } from './layout';
import { PanelDivider } from './PanelDivider';
import { useMeasuredSize, type WorkspaceLayoutController } from './workspace-layout';
import './frame.css';

export const paneId = (region: StageRegion) => `workspace-pane-${region}`;

export interface ComposedStageProps {
  layout: WorkspaceLayoutController;
  // The content of each region the composition shows.
  content: Record<StageRegion, ReactNode>;
  // The names of the regions on their tabs, of the two summaries together,
  // and of the composition, which names its tabs.
  labels: Record<StageRegion | 'summaries' | 'composition', string>;
  // The region a folded pair shows.
  open: StageRegion;
  onOpen: (region: StageRegion) => void;
}

interface Side {
  label: string;
  // The pane the tab shows.
  controls: string;
  // The region a tab opens.
  region: StageRegion;
  selected: boolean;
}

function PairTabs({ label, sides, onOpen }: { label: string; sides: [Side, Side]; onOpen: (region: StageRegion) => void }) {
  return (
    <div role="tablist" aria-label={label} className="composition-tabs composed-tabs">
      {sides.map((side) => (
        <button
          key={side.controls}
          type="button"
          role="tab"
          aria-selected={side.selected}
          aria-controls={side.controls}
          className={cn('composition-tab', side.selected && 'composition-tab-selected')}
          onClick={() => onOpen(side.region)}
        >
          {side.label}
        </button>
      ))}
    </div>
  );
}

export function ComposedStage({ layout, content, labels, open, onOpen }: ComposedStageProps) {
  const ref = useRef<HTMLDivElement | null>(null);
  const size = useMeasuredSize(ref);
  const composed = composeStage(layout.composition, size, layout.ratio, layout.track);

  const divider = ({ pair, axis, split }: ComposedPair, controls: string) => (
    <div className={`composed-track composed-track-${axis}`}>
      <PanelDivider
        axis={axis}
        controls={controls}
        value={split.first}
        min={split.min}
        max={split.max}
        onChange={(value) => layout.setRatio(pair, value / split.body)}
        onDragging={layout.setDragging}
      />
    </div>
  );

  // A pane of a folded pair is the panel of its tab.
  const pane = (region: StageRegion, className: string, tabbed: boolean, hidden: boolean) => (
    <div
      key={region}
      id={paneId(region)}
      role={tabbed ? 'tabpanel' : undefined}
      className={cn('workspace-pane-body', className)}
      hidden={hidden}
    >
      {content[region]}
    </div>
  );

  const main = composed.main;
  const folded = main?.split.tabs === true;
  const belowId = composed.summaries ? 'composed-below' : paneId('history');
  let below: ReactNode = null;
  if (composed.summaries) {
    const summaries = composed.summaries;
    const [first, second] = composed.regions.slice(1) as [StageRegion, StageRegion];
    const shown = open === second ? second : first;
    below = (
      <div
        id={belowId}
        role={folded ? 'tabpanel' : undefined}
        className="composed-summaries"
        hidden={folded && open === 'work'}
        style={{
          gridTemplateColumns: summaries.split.tabs
            ? 'minmax(0, 1fr)'
            : `${summaries.split.first}px ${layout.track}px minmax(0, 1fr)`,
          gridTemplateRows: summaries.split.tabs ? 'auto minmax(0, 1fr)' : 'minmax(0, 1fr)',
        }}
      >
        {summaries.split.tabs ? (
          <PairTabs
            label={labels.summaries}
            sides={[
              { label: labels[first], controls: paneId(first), region: first, selected: shown === first },
              { label: labels[second], controls: paneId(second), region: second, selected: shown === second },
            ]}
            onOpen={onOpen}
          />
        ) : null}
        {pane(first, 'composed-summary', summaries.split.tabs, summaries.split.tabs && shown !== first)}
        {summaries.split.tabs ? null : divider(summaries, `${paneId(first)} ${paneId(second)}`)}
        {pane(second, 'composed-summary', summaries.split.tabs, summaries.split.tabs && shown !== second)}
      </div>
    );
  } else if (main) {
    below = pane('history', 'composed-chronicle', folded, folded && open === 'work');
  }

  // The work keeps its place among the children whatever the composition,
  // so that changing it does not build the work anew.
  return (
    <div
      ref={ref}
      className={`composed-stage composed-${layout.composition}`}
      style={{
        gridTemplateRows: !main
          ? 'minmax(0, 1fr)'
          : folded
            ? 'auto minmax(0, 1fr)'
            : `${main.split.first}px ${layout.track}px minmax(0, 1fr)`,
      }}
    >
      {main && folded ? (
        <PairTabs
          label={labels.composition}
          sides={[
            { label: labels.work, controls: paneId('work'), region: 'work', selected: open === 'work' },
            {
              label: composed.summaries ? labels.summaries : labels.history,
              controls: belowId,
              region: composed.regions[1],
              selected: open !== 'work',
            },
          ]}
          onOpen={(region) => onOpen(region === 'work' || open === 'work' ? region : open)}
        />
      ) : null}
      {pane('work', 'stage-body', folded, folded && open !== 'work')}
      {main && !folded ? divider(main, `${paneId('work')} ${belowId}`) : null}
      {below}
    </div>
  );
}
