// The ink tools above the paper: pen, eraser, moving the paper, finding the
// writing, and undo and redo of the notebook's last action.
import { inkWords as words } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';

export type InkTool = 'pen' | 'eraser' | 'move';

export interface EditAction {
  label: string;
  run: () => void;
}

const TOOLS: [InkTool, string][] = [
  ['pen', words.usePen],
  ['eraser', words.useEraser],
  ['move', words.movePaper],
];

export interface InkToolsProps {
  tool: InkTool;
  onTool: (tool: InkTool) => void;
  onFind: () => void;
  undo: EditAction | null;
  redo: EditAction | null;
  // Undo and redo wait while edits are being saved.
  editsWaiting: boolean;
}

export function InkTools({ tool, onTool, onFind, undo, redo, editsWaiting }: InkToolsProps) {
  return (
    <div role="toolbar" aria-label={words.tools} className="ink-tools">
      {TOOLS.map(([value, label]) => (
        <Button
          key={value}
          variant="ghost"
          size="sm"
          aria-pressed={tool === value}
          className={cn('ink-tool', tool === value && 'ink-tool-chosen')}
          onClick={() => onTool(value)}
        >
          {label}
        </Button>
      ))}
      <Button variant="ghost" size="sm" onClick={onFind}>
        {words.findWriting}
      </Button>
      {undo ? (
        <Button variant="ghost" size="sm" busy={editsWaiting} onClick={undo.run}>
          {undo.label}
        </Button>
      ) : null}
      {redo ? (
        <Button variant="ghost" size="sm" busy={editsWaiting} onClick={redo.run}>
          {redo.label}
        </Button>
      ) : null}
    </div>
  );
}
