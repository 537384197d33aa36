import { ReactFlowProvider } from '@xyflow/react';

import { CanvasPlane } from './CanvasPlane';
import { FindBox } from './FindBox';
import { StatusBar } from './StatusBar';

// The middle panel: the node plane above the validation status bar.
export function CanvasPanel() {
  return (
    <div className="canvas-panel">
      <div className="canvas-panel__canvas">
        <ReactFlowProvider>
          <CanvasPlane />
        </ReactFlowProvider>
        <FindBox />
      </div>
      <StatusBar />
    </div>
  );
}
