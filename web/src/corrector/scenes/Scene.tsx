// The scene module, loaded on demand: the screen, the cards and the live
// desk's boards.
export { SceneScreen, SceneScreen as default } from './SceneScreen';
export { SceneCard, SceneIdeas } from './SceneCard';
export { BoardScene } from './BoardScene';
