import { describe, expect, it } from 'vitest';
import type { Item, PlaylistFile } from './types';
import { wireItem, wirePlaylist } from './wire';

describe('wire form of a playlist', () => {
  it('puts item keys in file order whatever order the edits left them in', () => {
    const edited = {
      serial_triggers: [{ jump_to: 'b', receive: 65 }],
      time_triggers: [{ send: 7, elapsed_ms: 1500 }],
      next: 'logo.png',
      file: 'videos/intro.mp4',
      id: 'intro.mp4',
      type: 'video',
      on_start_send: 1,
      volume: 80,
    } as Item;
    expect(JSON.stringify(wireItem(edited))).toBe(
      '{"type":"video","id":"intro.mp4","file":"videos/intro.mp4","volume":80,"next":"logo.png",' +
        '"on_start_send":1,"serial_triggers":[{"receive":65,"jump_to":"b"}],' +
        '"time_triggers":[{"elapsed_ms":1500,"send":7}]}',
    );
  });

  it('leaves out absent optional fields and keys the record does not define', () => {
    const item = {
      type: 'image',
      id: 'a',
      file: 'images/a.png',
      timeout: undefined,
      stray: 1,
      serial_triggers: [],
      time_triggers: [],
    } as unknown as Item;
    expect(Object.keys(wireItem(item))).toEqual(['type', 'id', 'file', 'serial_triggers', 'time_triggers']);
  });

  it('keeps authored_with only when present, an empty one included', () => {
    const base: PlaylistFile = { playlist: [], media_path: '.', play_start: 'x' };
    expect(Object.keys(wirePlaylist(base))).toEqual(['play_start', 'media_path', 'playlist']);
    expect(wirePlaylist({ ...base, authored_with: '' })).toEqual({
      play_start: 'x',
      media_path: '.',
      authored_with: '',
      playlist: [],
    });
  });
});
