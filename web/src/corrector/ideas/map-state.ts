// What both forms of the map share: the path of ideas visited from the
// starting one, the search, the own-link sheet and the notice after a link.
import { useState } from 'react';
import { useShell } from '../shell';
import { DEFAULT_IDEA, useIdea, useMap } from './map';
import { useOwnLinks } from './own-links';

export function useMapState() {
  const shell = useShell();
  const start = (shell.place as { ideia?: string }).ideia ?? DEFAULT_IDEA;
  const [path, setPath] = useState<string[]>([start]);
  const centre = path[path.length - 1];
  const idea = useIdea(centre);
  const map = useMap();
  const own = useOwnLinks();
  const [query, setQuery] = useState('');
  const [sheet, setSheet] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const courseTitle = (course: string) => map?.resumo.cursos.find((one) => one.id === course)?.titulo ?? course;
  return { shell, start, path, setPath, centre, idea, map, own, query, setQuery, sheet, setSheet, notice, setNotice, courseTitle };
}

export type MapState = ReturnType<typeof useMapState>;
