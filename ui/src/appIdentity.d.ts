// Set at build time from the one place each is written, the top-level CMakeLists.txt
// (vite.config.ts), which the back end and the packages read as well.
declare const __APP_NAME__: string;
declare const __APP_VERSION__: string;
