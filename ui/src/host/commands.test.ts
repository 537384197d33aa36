import { describe, expect, it } from 'vitest';

import * as commands from './commands';
import type { CommandChannel } from './commands';
import { playRootMediaUrl } from './mediaUrls';

const playlist = { play_start: '', media_path: '.', playlist: [] };

// Each call must reach the back end under the command's exact name with its exact
// argument keys: a misspelt key fails only at run time, with the missing-key text.
describe('command catalogue', () => {
  it.each([
    ['pick_play_root_folder', undefined, (h: CommandChannel) => commands.pickPlayRootFolder(h)],
    ['validate_play_root', { path: '/p' }, (h: CommandChannel) => commands.validatePlayRoot(h, '/p')],
    ['scan_play_root', { path: '/p' }, (h: CommandChannel) => commands.scanPlayRoot(h, '/p')],
    ['get_last_play_root', undefined, (h: CommandChannel) => commands.getLastPlayRoot(h)],
    ['set_last_play_root', { path: '/p' }, (h: CommandChannel) => commands.setLastPlayRoot(h, '/p')],
    ['get_recent_play_roots', undefined, (h: CommandChannel) => commands.getRecentPlayRoots(h)],
    ['register_play_root_asset_scope', { path: '/p' }, (h: CommandChannel) => commands.registerPlayRootAssetScope(h, '/p')],
    ['pick_relink_file', { playRoot: '/p', subfolder: 'videos' }, (h: CommandChannel) => commands.pickRelinkFile(h, '/p', 'videos')],
    ['load_playlist_file', { playRoot: '/p' }, (h: CommandChannel) => commands.loadPlaylistFile(h, '/p')],
    [
      'save_playlist_file',
      { playRoot: '/p', playlist, authoredWith: 'me' },
      (h: CommandChannel) => commands.savePlaylistFile(h, { playRoot: '/p', playlist, authoredWith: 'me' }),
    ],
    [
      'save_playlist_file',
      { playRoot: '/p', playlist, authoredWith: 'me', versionStamp: '1:-' },
      (h: CommandChannel) => commands.savePlaylistFile(h, { playRoot: '/p', playlist, authoredWith: 'me', versionStamp: '1:-' }),
    ],
    ['generate_video_thumbnail_windows', { filePath: 'C:\\v.mp4' }, (h: CommandChannel) => commands.generateVideoThumbnailWindows(h, 'C:\\v.mp4')],
    ['load_view_memory', { playRoot: '/p' }, (h: CommandChannel) => commands.loadViewMemory(h, '/p')],
    [
      'save_view_memory',
      { playRoot: '/p', memory: { positions: {} } },
      (h: CommandChannel) => commands.saveViewMemory(h, '/p', { positions: {} }),
    ],
    ['generate_video_thumbnail_macos', { filePath: '/v.mp4' }, (h: CommandChannel) => commands.generateVideoThumbnailMacos(h, '/v.mp4')],
    ['watch_play_root', { path: '/p' }, (h: CommandChannel) => commands.watchPlayRoot(h, '/p')],
    ['stop_watching_play_root', { watch: 2 }, (h: CommandChannel) => commands.stopWatchingPlayRoot(h, 2)],
    ['wait_play_root_change', { watch: 2, seen: 3 }, (h: CommandChannel) => commands.waitPlayRootChange(h, 2, 3)],
    ['playlist_changed_on_disk', { playRoot: '/p', versionStamp: '1:-' }, (h: CommandChannel) => commands.playlistChangedOnDisk(h, '/p', '1:-')],
  ])('%s', async (name, args, call) => {
    const sent: unknown[] = [];
    const channel: CommandChannel = {
      invoke: async <T,>(command: string, commandArgs?: Record<string, unknown>) => {
        sent.push([command, commandArgs]);
        return 'answer' as T;
      },
    };
    await call(channel);
    expect(sent).toEqual([[name, args]]);
  });

  it('takes the version stamp out of a loaded playlist', async () => {
    const channel: CommandChannel = { invoke: async <T,>() => ({ ...playlist, version_stamp: '1:-' }) as T };
    expect(await commands.loadPlaylistFile(channel, '/p')).toEqual({ playlist, versionStamp: '1:-' });
  });

  it('tells its two refusals from each other and from every other failure', () => {
    const changed = { kind: 'changed_on_disk', message: 'changed', version_stamp: '1:-' };
    const notAFile = { kind: 'not_a_file', message: 'a folder' };
    const others: unknown[] = [['a', 'b'], 'text', null, { kind: 'changed_on_disk', message: 'no stamp' }];
    expect(commands.changedOnDisk(changed)).toEqual({ message: 'changed', versionStamp: '1:-' });
    expect(commands.notAFile(notAFile)).toBe('a folder');
    expect([notAFile, ...others].map(commands.changedOnDisk)).toEqual([null, null, null, null, null]);
    expect([changed, ...others.slice(0, 3)].map(commands.notAFile)).toEqual([null, null, null, null]);
  });

  it('builds a media URL from the play-root and a relative path joined by "/", whatever the system', () => {
    const host = { mediaUrl: (path: string) => `media:${path}` };
    expect(playRootMediaUrl(host, 'C:\\plays\\lobby', 'videos/intro.mp4')).toBe('media:C:\\plays\\lobby/videos/intro.mp4');
  });
});
