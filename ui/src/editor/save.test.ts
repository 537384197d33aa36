import { describe, expect, it } from 'vitest';
import { image, jumps, playlist, video } from '../playlist/testing';
import { playlistForSave } from './save';

describe('playlist sent on save', () => {
  it('orders the items by traversal and keeps the top-level fields', () => {
    const doc = {
      ...playlist('intro.mp4', [
        image('logo.png', { next: 'intro.mp4' }),
        video('spare'),
        video('intro.mp4', { next: 'logo.png', serial_triggers: jumps([65, 'spare']) }),
      ]),
      media_path: 'media',
      authored_with: 'earlier',
    };
    const sent = playlistForSave(doc);
    expect(sent.playlist.map((item) => item.id)).toEqual(['intro.mp4', 'logo.png', 'spare']);
    expect(sent).toMatchObject({ play_start: 'intro.mp4', media_path: 'media', authored_with: 'earlier' });
    expect(doc.playlist.map((item) => item.id)).toEqual(['logo.png', 'spare', 'intro.mp4']);
  });

  it('sends every item once when ids are shared, so the back end can refuse it', () => {
    const doc = playlist('a', [video('a', { next: 'a' }), video('a', { file: 'videos/other' }), video('b')]);
    const sent = playlistForSave(doc).playlist;
    expect(sent).toHaveLength(3);
    expect(sent.map((item) => item.file).sort()).toEqual(['videos/a', 'videos/b', 'videos/other']);
  });

  it('writes item keys in file order', () => {
    const edited = { ...video('a'), next: 'a', volume: 5 };
    expect(Object.keys(playlistForSave(playlist('a', [edited])).playlist[0]!)).toEqual([
      'type', 'id', 'file', 'volume', 'next', 'serial_triggers', 'time_triggers',
    ]);
  });
});
