// Values the build writes into the window (see vite.config.ts).
declare const __KELVRA_VERSION__: string;
