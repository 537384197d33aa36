import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The hosts embed every output file by name, so the build must give exactly the entry
// document, one script, one style sheet and the pictures from public/.
export default defineConfig({
  plugins: [react()],
  base: './',
  build: {
    outDir: process.env.BRIVO_UI_OUT_DIR ?? 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index.js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
