// The peer of the canvas benchmark: React Flow 12 as its documentation shows it, with
// default nodes and default edges, handed the same playlist text as the editor.
import { ReactFlow, useEdgesState, useNodesState } from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import { createRoot } from 'react-dom/client';

// The same circle the editor lays the items on (list order here; the generated
// playlist's traversal order is its list order).
function circle(count) {
  const r = Math.max(180, 30 * count);
  return (i) =>
    count <= 1 ? { x: 0, y: 0 } : { x: r + r * Math.cos((2 * Math.PI * i) / count - Math.PI / 2), y: r + r * Math.sin((2 * Math.PI * i) / count - Math.PI / 2) };
}

function graph(playlistText) {
  const items = JSON.parse(playlistText).playlist;
  const at = circle(items.length);
  const ids = new Set(items.map((item) => item.id));
  const nodes = items.map((item, i) => ({ id: item.id, position: at(i), data: { label: item.id } }));
  const edges = [];
  for (const item of items) {
    if (item.next && ids.has(item.next)) edges.push({ id: `next-${item.id}`, source: item.id, target: item.next });
    item.serial_triggers.forEach((trigger, index) => {
      if (ids.has(trigger.jump_to)) edges.push({ id: `serial-${item.id}-${index}`, source: item.id, target: trigger.jump_to });
    });
  }
  return { nodes, edges };
}

let flow = null;

function Plain({ initial }) {
  const [nodes, , onNodesChange] = useNodesState(initial.nodes);
  const [edges, , onEdgesChange] = useEdgesState(initial.edges);
  return (
    <ReactFlow
      nodes={nodes}
      edges={edges}
      onNodesChange={onNodesChange}
      onEdgesChange={onEdgesChange}
      onInit={(instance) => (flow = instance)}
      fitView
      minZoom={0.5}
      maxZoom={2}
    />
  );
}

window.plainFlow = {
  render(playlistText, width, height) {
    const container = document.getElementById('flow');
    container.style.width = `${width}px`;
    container.style.height = `${height}px`;
    createRoot(container).render(<Plain initial={graph(playlistText)} />);
  },
  centreOn(id) {
    const node = flow.getNode(id);
    return flow.setCenter(node.position.x + 75, node.position.y + 20, { zoom: 1 });
  },
};
