// What the desktop benchmark needs from the Chromium ones, so that both windows open the
// same playlists and run the same probes: makes the play-roots and prints, as JSON, their
// folders, the dragged item and the probes' script texts. The caller removes the folders.
//   node bench/desktop/pageMaterial.mjs
import { makePlayRoot } from '../../ui/e2e/support/harness.mjs';
import { CANVAS_IN_VIEW_SCRIPT, CANVAS_PROBE_SCRIPT, HOST_PLAYLIST_ANSWER_SCRIPT } from '../ui/canvasProbe.mjs';
import { EDIT_PROBE_SCRIPT, editPlaylist } from '../ui/editProbe.mjs';
import { generatedPlaylist, mediaFiles } from '../ui/playlistData.mjs';

const canvas = [500, 2000].map((count) => {
  const playlist = generatedPlaylist(count);
  return {
    count,
    edges: count + count / 5,
    dragged: playlist.playlist[3].id,
    root: makePlayRoot(mediaFiles(playlist), JSON.stringify(playlist)),
  };
});
// As edit_bench makes them: the videos and one picture.
const edit = [10, 2000].map((count) => {
  const playlist = editPlaylist(count);
  return { count, root: makePlayRoot(mediaFiles(playlist).concat('images/logo.png'), JSON.stringify(playlist)) };
});

process.stdout.write(
  JSON.stringify({
    canvas,
    edit,
    scripts: { canvasProbe: CANVAS_PROBE_SCRIPT, canvasInView: CANVAS_IN_VIEW_SCRIPT, hostPlaylistAnswer: HOST_PLAYLIST_ANSWER_SCRIPT, editProbe: EDIT_PROBE_SCRIPT },
  }),
);
