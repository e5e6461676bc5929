// The archive of investigations as it was opened from storage, and whether
// storage refused it (then nothing is written back) or held one it could not
// read.
import { useState } from 'react';
import { openArchiveFromStorage } from './investigation';

export function useOpenedArchive() {
  const [opened] = useState(openArchiveFromStorage);
  const [archive, setArchive] = useState(opened.archive);
  const [blocked] = useState(opened.blocked);
  return { archive, setArchive, blocked, unreadable: opened.unreadable };
}
