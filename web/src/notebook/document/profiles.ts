// The guide profiles of the domains whose items the notebook stage and the
// workspaces both recognise. Kept apart from either so that both can import
// them without importing each other.
export const LOGIC_PROFILE = 'logic-classical-v1';
export const INTEGER_PROFILE = 'integer-number-theory-v1';
export const SEQUENCE_PROFILE = 'rational-sequences-v1';
export const COUNTING_PROFILE = 'finite-counting-v1';
export const PROBABILITY_PROFILE = 'finite-probability-v1';
export const DATA_PROFILE = 'finite-data-v1';
