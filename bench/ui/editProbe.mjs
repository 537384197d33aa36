// Measures, inside the page, the time from an input event to the end of the next frame:
// the event's own time stamp (when the browser received it) to a message posted from the
// next animation frame's callback, which runs once that frame's work is done and it has
// gone to the screen. Used as a script text so that the desktop runner, which drives the
// web view through WebDriver, installs the very same probe as the Chromium runner.
export const EDIT_PROBE_SCRIPT = `
(() => {
  if (window.__editProbe) return;
  const probe = { samples: [], parts: [], pending: 0 };
  window.__editProbe = probe;
  const note = (event) => {
    const start = event.timeStamp;
    probe.pending++;
    requestAnimationFrame(() => {
      const frameAt = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const end = performance.now();
        probe.samples.push(end - start);
        // Where the time went: until the frame started, and the frame itself.
        probe.parts.push([frameAt - start, end - frameAt]);
        probe.pending--;
      };
      channel.port2.postMessage(null);
    });
  };
  document.addEventListener('input', note, true);
})();
`;

/** The playlist the edit benchmarks open: `count` videos in a loop, two serial triggers each. */
export function editPlaylist(count) {
  const id = (i) => `clip${i % count}.mp4`;
  const items = [];
  for (let i = 0; i < count; i++) {
    items.push({
      type: 'video',
      id: id(i),
      file: `videos/${id(i)}`,
      next: id(i + 1),
      serial_triggers: [
        { receive: i % 256, jump_to: id(i * 7) },
        { receive: (i + 1) % 256, jump_to: id(0) },
      ],
      time_triggers: [{ elapsed_ms: 1000, send: 1 }],
    });
  }
  return { play_start: id(0), media_path: '.', playlist: items };
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
