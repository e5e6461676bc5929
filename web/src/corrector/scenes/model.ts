// What a narrated scene is made of: its texts in each language, its moments
// (state changes on a clock, with voice), its drawing and the world the
// student may ask about. The content under content/scenes/ fills it.

export type SceneLanguage = 'pt' | 'en';
export type SceneColour = 'gold' | 'blue' | 'rose';

// A caption: plain texts, coloured words and mathematics.
// The colour is one of SceneColour; the content check holds it to that.
export type SayPart = string | { t: string; c: string } | { m: string };

export interface SceneLine {
  speak: string;
  say: SayPart[];
}

// The scene's texts in one language (its language file).
export interface SceneTexts {
  short: string;
  eyebrow: string;
  words: { of: string; moment: string; go: string; stop: string; again: string } & Record<string, string>;
  lines: Record<string, SceneLine>;
  labels: Record<string, string>;
  spoken: Record<string, string>;
  answers: Record<string, string>;
  world?: {
    things: Record<string, { word: string; article: string }>;
    counts: Record<string, { word: string; meaning: string }>;
    measures: Record<string, { word: string; unit: string }>;
    point?: { word: string };
  };
}

export type Easing = 'linear' | 'in' | 'out' | 'in-out' | 'soft' | 'sweep' | 'step';

// Where in a moment a change starts or ends: a fraction of the moment, or a
// word of its clip (at the word, or after it; `nth` counts repeated words).
export type Anchor = number | { at: string; nth?: number; fallback: number } | { after: string; nth?: number; fallback: number };

export interface Tween {
  name: string;
  to: number;
  from?: number;
  start?: Anchor;
  end?: Anchor;
  ease?: Easing;
}

export interface SceneMoment {
  id: string;
  // The line spoken and captioned.
  line: string;
  // The recorded clip's key, or none.
  voice: string | null;
  dur: number;
  asks: string[];
  // The moment waits for the student: the interaction that ends the wait.
  ask?: string;
  tail?: number;
  changes: Tween[];
}

export interface SceneLayout {
  width: number;
  height: number;
  wide: boolean;
  tall: boolean;
  film: boolean;
  full: boolean;
}

export type SceneState = Record<string, number>;

// How a moment of an answer is staged: the things it points at and hides, the
// cut of the picture and the view it zooms on (names of the world's cuts and
// views).
export interface SceneShot {
  spots: string[];
  hidden: string[];
  cut: string | null;
  view: string | null;
}

export type Rect = [x: number, y: number, w: number, h: number];

export interface DrawTarget {
  ctx: CanvasRenderingContext2D;
  // Scene units to pixels.
  scale: number;
  layout: SceneLayout;
  texts: SceneTexts;
  // Things pointed at, drawn with a ring and their word.
  spots: string[];
  // Things left out of the drawing.
  hidden: string[];
  // A cut of the world's `cuts`: only the things it keeps are drawn.
  cut: string | null;
  // The region of the stage filling the canvas, the zoom already applied.
  view: Rect | null;
}

export interface CountRule {
  reach: [number, number];
  read: (state: SceneState) => number;
  set: (state: SceneState, value: number) => SceneState;
  // A count whose reach depends on others: false when the state breaks it.
  allows?: (state: SceneState) => boolean;
}

export interface PointRule {
  bounds: [[number, number], [number, number]];
  length: [number, number];
  read: (state: SceneState) => [number, number];
  set: (state: SceneState, at: [number, number]) => SceneState;
}

export interface SceneWorld {
  // Where each thing is drawn in a state (scene units), or null when it is
  // not in the picture.
  things: Record<string, (state: SceneState, layout: SceneLayout) => Rect | null>;
  counts: Record<string, CountRule>;
  // A measure's value, or null when it is not seen.
  measures: Record<string, (state: SceneState) => number | null>;
  point?: PointRule;
  // Named regions of the stage a moment may zoom on, following the state.
  views: Record<string, (state: SceneState, layout: SceneLayout) => Rect>;
  // Named cuts of the picture: the things each leaves in it.
  cuts: Record<string, readonly string[]>;
  answers: Record<string, { moments: (layout: SceneLayout) => SceneMoment[] }>;
  // What the answering service is told of the scene besides `now`.
  brief: string;
}

export interface SceneDef {
  key: string;
  texts: Partial<Record<SceneLanguage, SceneTexts>>;
  inset: [number, number, number, number];
  frames: (layout: SceneLayout) => Record<string, Rect>;
  initial: SceneState;
  moments: (layout: SceneLayout) => SceneMoment[];
  draw: (state: SceneState, target: DrawTarget) => void;
  world?: SceneWorld;
  // The interactions of waiting moments: what a student's act does to the
  // state, and when the wait is over.
  interactions?: Record<string, SceneInteraction>;
}

// A control of a waiting moment: the canvas's left half presses the first,
// its right half the last. `id` names its word in the scene's `words`.
export interface SceneControl {
  id: string;
  enabled: (state: SceneState) => boolean;
  apply: (state: SceneState) => SceneState;
}

export interface SceneInteraction {
  done: (state: SceneState) => boolean;
  controls: SceneControl[];
  // The feedback after an act: a key of the scene's `spoken` lines, or null.
  feedback?: (state: SceneState) => string | null;
}

// One recorded clip of a voice set.
export interface SceneClip {
  ficheiro: string;
  hash: string;
  dur: number;
  words: [string, number, number][];
}

export type SceneVoiceSet = Record<string, SceneClip>;
export type SceneVoices = Partial<Record<SceneLanguage, Partial<Record<'eve' | 'rex', SceneVoiceSet>>>>;
