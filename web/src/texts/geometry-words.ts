// The words of the construction editor, the drawing, the geometry workspace
// and the guide viewer of functions and constructions: an English base and
// a British overlay that changes spellings only.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, wordTableOf } from './locales';

const english = {
  geometryWords: {
    construction: 'Construction',
    newConstruction: 'New construction',
    editConstruction: 'Edit construction',
    editorHint: 'Choose the objects and their relationships. Every coordinate and dependency stays editable.',
    parametersUnset: 'Parameters start unset. Their exact values can be entered after acceptance.',
    title: 'Title',
    defaultTitle: 'Construction',
    objects: 'Objects',
    addObject: 'Add object',
    removeObject: 'Remove',
    label: 'Label',
    kind: 'Kind',
    labelNeeded: 'Give this object a label.',
    distinctLabels: 'Give each object a label of its own.',
    chooseObject: (field: string, label: string) => `Choose an object of this construction for ${field} of ${label}.`,
    chooseFunction: (label: string) => `Choose a function for ${label}.`,
    writeValue: (field: string, label: string) => `Write the ${field} of ${label}.`,
    parameters: 'Parameters',
    addParameter: 'Add parameter',
    parameterName: 'Name',
    parameterDomain: 'Domain',
    givens: 'Shared givens',
    givensHint: 'Write each given as name = exact value.',
    givenShape: (line: string) => `Write “${line}” as name = exact value.`,
    review: 'Review',
    accept: 'Accept',
    cancel: 'Cancel',
    reviewing: 'Reviewing…',
    reviewAgain: 'The construction changed. Review it before accepting.',
    reviewedObjects: 'Reviewed objects',
    reviewedSymbols: 'Shared symbols',
    noSymbols: 'No shared symbols.',
    draftTooLarge: 'Keep each view draft within 32 KiB.',
    kinds: {
      freePoint: 'Free point',
      vector: 'Vector',
      midpoint: 'Midpoint',
      line: 'Line',
      segment: 'Segment',
      circle: 'Circle',
      pointOnCircle: 'Point on circle',
      pointOnFunction: 'Point on function',
      functionCurve: 'Function curve',
      parallel: 'Parallel',
      perpendicular: 'Perpendicular',
      projection: 'Projection',
      intersection: 'Intersection',
      translation: 'Translation',
      rotation: 'Rotation',
      reflection: 'Reflection',
      dilation: 'Dilation',
    } as Record<string, string>,
    fields: {
      x: 'x',
      y: 'y',
      first: 'First',
      second: 'Second',
      centre: 'Centre',
      radius: 'Radius',
      circle: 'Circle',
      angle: 'Angle',
      function: 'Function',
      input: 'Input',
      line: 'Line',
      point: 'Point',
      branch: 'Branch',
      object: 'Object',
      vector: 'Vector',
      factor: 'Factor',
    } as Record<string, string>,
    branches: { lower: 'Lower', upper: 'Upper', left: 'Left', right: 'Right' } as Record<string, string>,
    statuses: { exact: 'Exact', approximate: 'Approximate', undefined: 'Undefined', invalid: 'Invalid' } as Record<string, string>,
    // The workspace.
    lenses: { construction: 'Construction', working: 'Working', connections: 'Connections' } as Record<string, string>,
    opening: 'Opening the construction…',
    olderVersion: 'This is an earlier version of the construction.',
    drawing: 'Construction drawing',
    dragHint: 'Drag a free point; its position is kept on the grid.',
    previewing: 'Previewing…',
    objectValues: 'Objects and their exact values',
    noFigure: 'No figure at these inputs',
    calculating: '…',
    askAbout: 'Ask about',
    inputs: 'Inputs',
    unset: 'unset',
    applyInputs: 'Apply values',
    branch: 'Branch',
    branchHint: 'Continue with an independent copy of this construction and everything it depends on.',
    branchTitle: (title: string) => `${title} · branch`,
    keepInWorking: 'Keep in Working',
    measure: 'Measure',
    measureDistance: 'Distance to',
    noWorking: 'No working kept for this construction yet.',
    connections: 'Connections',
    noConnections: 'No connections.',
    curves: 'Function curves',
  },
  geometryGuideWords: {
    reviewProposedInputs: 'Review proposed inputs',
    reviewProposedInputsDescription: 'These values will create one undoable change at the captured notebook version.',
    useThisCase: 'Use this case',
    proposedInputs: 'Proposed inputs',
    keepsCaptured: 'Keeps the captured inputs.',
    proposedDomain: 'Proposed domain',
    proposedConstruction: 'Proposed construction',
    reviewedObjects: 'Reviewed objects',
    sharedSymbols: 'Shared symbols',
    noSharedSymbols: 'No shared symbols.',
    earlierInputs: 'This guide keeps its earlier mathematical context.',
  },
};

// British spellings, entry by entry, for the groups that differ.
const british: WordTable = {};

export type GeometryWords = typeof english;
export const geometryWordTables: Record<string, WordTable> = { 'en-GB': british };

export function geometryWordsFor(tableName: string): GeometryWords {
  return effectiveWords(english, geometryWordTables, tableName);
}

const words = geometryWordsFor(wordTableOf(currentLocale()));

export const { geometryWords, geometryGuideWords } = words;
export default words;
