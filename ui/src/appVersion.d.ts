// Set at build time from the project's one version number (vite.config.ts).
declare const __APP_VERSION__: string;
