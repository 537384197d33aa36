// The UI's lint: type-checked TypeScript rules, the rules of hooks, and the folder layers
// of src/README.md, so a change that imports upwards or across panels fails ./test.
import comments from '@eslint-community/eslint-plugin-eslint-comments/configs';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// Bottom to top; a folder imports only from the rows below its own. Folders on one row
// are siblings and never import each other.
const LAYERS = [
  ['playlist', 'state', 'names'],
  ['host'],
  ['media'],
  ['editor'],
  ['library', 'canvas', 'inspector', 'simulator'],
  ['shell'],
  ['app'],
];

function layerRules() {
  return LAYERS.flatMap((row, at) =>
    row.map((folder) => {
      const above = LAYERS.slice(at + 1).flat();
      const siblings = row.filter((other) => other !== folder);
      const patterns = [];
      if (above.length > 0) {
        patterns.push({
          group: above.map((name) => `**/${name}/**`),
          message: `${folder}/ sits below ${above.join(', ')}: move the shared piece down, or pass it in from above.`,
        });
      }
      if (siblings.length > 0) {
        patterns.push({
          group: siblings.map((name) => `**/${name}/**`),
          message: `${folder}/ and ${siblings.join(', ')} are siblings: what one needs of another is passed down by the layer above.`,
        });
      }
      return {
        files: [`src/${folder}/**/*.{ts,tsx}`],
        rules: patterns.length > 0 ? { 'no-restricted-imports': ['error', { patterns }] } : {},
      };
    }),
  );
}

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'e2e/**', '*.config.*'] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  reactHooks.configs.flat.recommended,
  comments.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'react-hooks/exhaustive-deps': 'error',
      // A rule switched off says why, on the same line, so the next reader need not guess.
      '@eslint-community/eslint-comments/require-description': 'error',
      '@typescript-eslint/ban-ts-comment': ['error', { 'ts-expect-error': 'allow-with-description' }],
      // A failed command rejects with its failure value as the back end sends it (a text
      // or a list of texts), which the save flow shows as it is; fakes do the same.
      '@typescript-eslint/prefer-promise-reject-errors': 'off',
      '@typescript-eslint/only-throw-error': 'off',
    },
  },
  {
    // Fakes in tests stand in for asynchronous interfaces without awaiting anything, and
    // hand methods to `expect` on purpose.
    files: ['src/**/*.test.{ts,tsx}'],
    rules: {
      '@typescript-eslint/require-await': 'off',
      '@typescript-eslint/unbound-method': 'off',
    },
  },
  ...layerRules(),
);
