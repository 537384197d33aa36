// Installed in the page before the UI loads: `window.brivoCanvasInView()` tells whether the
// canvas has drawn every node and edge that the toolkit's rule puts in view (edges that may
// bow into the view from just outside it are drawn as well). The editor
// draws only what is in view, so "everything drawn" means that set; the generated
// playlists name items by id, so an edge's ends are found by id.
export function installCanvasInViewCheck() {
  const NODE = { w: 132, h: 124 };
  const overlap = (a, b) =>
    Math.max(0, Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)) * Math.max(0, Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y));
  window.brivoCanvasInView = () => {
    const plane = document.querySelector('.react-flow__viewport');
    if (!plane || document.querySelector('.canvas-panel__loading') || !window.brivoEditor) return false;
    const m = new DOMMatrix(getComputedStyle(plane).transform);
    const pane = document.querySelector('.react-flow');
    const view = { x: -m.e / m.a, y: -m.f / m.a, w: pane.clientWidth / m.a, h: pane.clientHeight / m.a };
    const { document: doc, positions } = window.brivoEditor.state();
    const box = (id) => ({ ...positions.get(id), ...NODE });
    let nodes = 0;
    let edges = 0;
    for (const item of doc.playlist) {
      const from = box(item.id);
      if (overlap(from, view) > 0) nodes++;
      const targets = item.serial_triggers.map((trigger) => trigger.jump_to).filter((id) => positions.has(id));
      if (positions.has(item.next) && item.next !== item.id) targets.push(item.next);
      for (const id of targets) {
        const to = box(id);
        const x = Math.min(from.x, to.x);
        const y = Math.min(from.y, to.y);
        const union = { x, y, w: Math.max(from.x, to.x) + NODE.w - x, h: Math.max(from.y, to.y) + NODE.h - y };
        if (overlap(union, view) > 0) edges++;
      }
    }
    const drawn = document.querySelectorAll('.react-flow__node');
    return (
      drawn.length === nodes &&
      // Far out the links are one path, drawn whole.
      (document.querySelector('.canvas-panel__simple-edges') !== null || document.querySelectorAll('.canvas-edge').length >= edges) &&
      [...drawn].every((node) => node.style.visibility !== 'hidden')
    );
  };
}
