// The generated playlists the canvas benchmark opens, and the node positions the canvas
// gives them, so that the plain React Flow page draws the very same graph.

/**
 * `count` items chained by `next` into one loop, every other one an image (its next edge
 * then has a label), plus one serial trigger on every fifth item: half of them jump to
 * the following item (a parallel pair with its next edge), half across the circle.
 * Gives `count` next edges and `count / 5` serial edges: 600 for 500 items.
 */
export function generatedPlaylist(count) {
  const id = (i) => `clip${i % count}.${i % 2 === 0 ? 'png' : 'mp4'}`;
  const items = [];
  for (let i = 0; i < count; i++) {
    const image = i % 2 === 0;
    const serial = [];
    if (i % 5 === 0) {
      const across = (i / 5) % 2 === 1;
      serial.push({ receive: (i / 5) % 256, jump_to: id(across ? i + Math.floor(count / 2) : i + 1) });
    }
    items.push({
      type: image ? 'image' : 'video',
      id: id(i),
      file: `${image ? 'images' : 'videos'}/${id(i)}`,
      ...(image ? { timeout: 5 + (i % 3) } : {}),
      next: id(i + 1),
      serial_triggers: serial,
      time_triggers: [],
    });
  }
  return { play_start: id(0), media_path: '.', playlist: items };
}

/** Every media file the playlist names, relative to the play-root. */
export function mediaFiles(playlist) {
  return playlist.playlist.map((item) => item.file);
}

/**
 * A show as an author builds one: `loops` loops of `size` videos each, named R00-00.webm…,
 * the first item of each loop jumping to the next loop on a serial byte.
 */
export function loopsShow(loops, size) {
  const id = (loop, at) => `R${String(loop).padStart(2, '0')}-${String(at).padStart(2, '0')}.webm`;
  const items = [];
  for (let loop = 0; loop < loops; loop++) {
    for (let at = 0; at < size; at++) {
      items.push({
        type: 'video',
        id: id(loop, at),
        file: `videos/${id(loop, at)}`,
        next: id(loop, (at + 1) % size),
        serial_triggers: at === 0 && loop + 1 < loops ? [{ receive: 65 + loop, jump_to: id(loop + 1, 0) }] : [],
        time_triggers: [],
      });
    }
  }
  return { play_start: id(0, 0), media_path: '.', playlist: items };
}
