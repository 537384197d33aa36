import { describe, expect, it } from 'vitest';
import { localReference } from './CanvasEdge';

describe('local references', () => {
  it.each([
    ['edge-gradient-next-a.mp4', 'url("#edge-gradient-next-a.mp4")'],
    ['edge-gradient-next-intro (1).mp4', 'url("#edge-gradient-next-intro (1).mp4")'],
    ['edge-gradient-next-say "hi"\\', 'url("#edge-gradient-next-say \\"hi\\"\\\\")'],
    ['edge-gradient-next-50%20off', 'url("#edge-gradient-next-50%20off")'],
    ['a\nb', 'url("#a\\a b")'],
  ])('%j', (id, expected) => {
    expect(localReference(id)).toBe(expected);
  });
});
