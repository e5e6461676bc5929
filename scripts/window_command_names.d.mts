// The types of window_command_names.mjs, for the front end's tests.

export function window_command_names(mapPath: string): Promise<string[]>;
