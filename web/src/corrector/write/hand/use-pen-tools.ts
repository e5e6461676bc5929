// The pen and the tool a writing surface draws with: the pen starts as the
// one remembered on this device, the tool as the pen.
import { useState } from 'react';
import { penStyle, rememberedPen } from './pen';

export function usePenTools() {
  const [pen, setPen] = useState(() => penStyle(rememberedPen()));
  const [tool, setTool] = useState<'pen' | 'eraser'>('pen');
  return { pen, setPen, tool, setTool };
}
