// The notebook's domains whose items open a workspace of their own, one row
// each, named as their folders are (web/src/workspaces/<name>/,
// app/foundation/<name>/): the kind of their items, the profile their
// computation and guides are asked by (app/identity/<name>.h gives the
// same), and the kind of the selection a question about one of their items
// takes, where their workspace keeps one. Kept apart from the stage and the
// workspaces so that both can import it without importing each other.
export const DOMAINS = {
  data: { itemKind: 'dataInvestigation', profile: 'finite-data-v1', selection: 'dataSelection' },
  probability: { itemKind: 'probabilityInvestigation', profile: 'finite-probability-v1', selection: 'probabilitySelection' },
  counting: { itemKind: 'countingInvestigation', profile: 'finite-counting-v1', selection: 'countingSelection' },
  integers: { itemKind: 'integerInvestigation', profile: 'integer-number-theory-v1', selection: 'integerSelection' },
  sequences: { itemKind: 'sequence', profile: 'rational-sequences-v1', selection: 'sequenceSelection' },
  functions: { itemKind: 'functionSpec', profile: 'real-functions-v1', selection: null },
  logic: { itemKind: 'formula', profile: 'logic-classical-v1', selection: null },
} as const;

export type DomainName = keyof typeof DOMAINS;

export const LOGIC_PROFILE = DOMAINS.logic.profile;
export const INTEGER_PROFILE = DOMAINS.integers.profile;
export const SEQUENCE_PROFILE = DOMAINS.sequences.profile;
export const COUNTING_PROFILE = DOMAINS.counting.profile;
export const PROBABILITY_PROFILE = DOMAINS.probability.profile;
export const DATA_PROFILE = DOMAINS.data.profile;
