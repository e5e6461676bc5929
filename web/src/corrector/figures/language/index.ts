// The figure language: reading a panel's fields and evaluating them for the
// values of its variables and its current step.
export { parsePanelModel, parseVariables, figureVariables, startValues, choiceOptions, allowedName, INTERACTIONS, LANGUAGE_FIELDS } from './model';
export type { PanelModel, FigureVariable, FigureReadout, FigureRemark, FigureCut, FigureStep, StepAction, Handling } from './model';
export { evaluatePanel, drawingPoints, drawingCalls, curveAt, curvePointLists, solveLevel } from './evaluate';
export type { EvaluatedPanel, FigureHandle } from './evaluate';
export { figureValue, figureCondition, fillFigureText, writeIn, NO_VALUE } from './expressions';
export type { FigureValues, PanelFunctions, Truth, TextForm } from './expressions';
export { walkGenerator, walkCall } from './walks';
export * from './text';
export * from './graph';
