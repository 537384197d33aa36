import { keyedItems } from '../editor/derived';
import { useEditor } from '../editor/useEditor';
import { StatusBar } from './StatusBar';

// The middle panel: the node plane above the validation status bar.
export function CanvasPanel() {
  const items = useEditor(keyedItems);
  const positions = useEditor((state) => state.positions);
  return (
    <div className="canvas-panel">
      <div className="canvas-panel__canvas" data-items={items.length} data-positions={positions.size} />
      <StatusBar />
    </div>
  );
}
