// The figure language: reading a panel's fields and evaluating them for the
// values of its variables and its current step.
export { parse_panel_model, parse_variables, figure_variables, start_values, choice_options, allowed_name, INTERACTIONS, LANGUAGE_FIELDS } from './model';
export type { PanelModel, FigureVariable, FigureReadout, FigureRemark, FigureCut, FigureStep, StepAction, Handling } from './model';
export { evaluate_panel, drawing_points, drawing_calls, curve_at, curve_point_lists, solve_level } from './evaluate';
export type { EvaluatedPanel, FigureHandle } from './evaluate';
export { figure_value, figure_condition, fill_figure_text, write_in, NO_VALUE } from './expressions';
export type { FigureValues, PanelFunctions, Truth, TextForm } from './expressions';
export { walk_generator, walk_call } from './walks';
export * from './text';
export * from './graph';
