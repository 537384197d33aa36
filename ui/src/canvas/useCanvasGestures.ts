// The canvas's own gestures beside the toolkit's: the Shift-drawn selection box, the link
// dragged from a node's lower dot, and the canvas's keys. Each follows the pointer on the
// window until it is let go, and draws only in the gesture overlay while it lasts.
import { useReactFlow } from '@xyflow/react';
import { useCallback, useMemo, useRef } from 'react';
import type { KeyboardEvent, MouseEvent, PointerEvent, RefObject } from 'react';

import { deleteSelection } from '../editor/groupFlows';
import { moveItems, selectAll, selectMany } from '../editor/groupOperations';
import { select, updateFields } from '../editor/operations';
import { useEditorStore } from '../editor/useEditor';
import { useHost } from '../host/HostContext';
import { createStore } from '../state/store';
import type { ReadableStore } from '../state/store';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH, leavingPoint } from './CanvasNode';
import type { PlaylistNode } from './CanvasNode';
import type { Rect } from './fit';
import type { Gesture } from './GestureOverlay';
import { boxBetween, canvasKeyAction, idsInBox, isTextEntry, nodeAt, selectionMovedBy } from './gestures';
import type { StartLink } from './linkStart';

/** How far the pointer must travel before a press on the plane or a dot counts as a drag. */
const DRAG_DISTANCE = 4;

export interface CanvasGestures {
  /** What the overlay draws: the box or the link line, while one is drawn. */
  readonly gesture: ReadableStore<Gesture | null>;
  readonly startLink: StartLink;
  readonly onPaneClick: () => void;
  /** For the canvas area itself. */
  readonly areaHandlers: {
    readonly onPointerDownCapture: (event: PointerEvent) => void;
    readonly onMouseDownCapture: (event: MouseEvent) => void;
    readonly onKeyDownCapture: (event: KeyboardEvent) => void;
  };
}

/** `latestNodes` are the nodes as drawn, taken on commit. */
export function useCanvasGestures(
  area: RefObject<HTMLDivElement | null>,
  latestNodes: RefObject<readonly PlaylistNode[]>,
): CanvasGestures {
  const store = useEditorStore();
  const flow = useReactFlow<PlaylistNode, PlaylistEdgeRecord>();
  // A selection box ends with a click on the plane, which must not clear what it chose.
  const boxJustDrawn = useRef(false);
  const onPaneClick = useCallback(() => {
    if (boxJustDrawn.current) {
      boxJustDrawn.current = false;
      return;
    }
    store.update((state) => select(state, null));
  }, [store]);
  const gesture = useMemo(() => createStore<Gesture | null>(null), []);
  const localPoint = useCallback((client: { x: number; y: number }) => {
    const bounds = area.current?.getBoundingClientRect();
    return bounds ? { x: client.x - bounds.left, y: client.y - bounds.top } : client;
  }, [area]);
  /** Follows the pointer until the button is let go (`true`) or the gesture is given up (`false`). */
  const follow = useCallback(
    (onMove: (client: { x: number; y: number }) => void, onEnd: (done: boolean, client: { x: number; y: number }) => void) => {
      const move = (event: globalThis.PointerEvent) => onMove({ x: event.clientX, y: event.clientY });
      const end = (event: globalThis.PointerEvent) => finish(event.type === 'pointerup', { x: event.clientX, y: event.clientY });
      const key = (event: globalThis.KeyboardEvent) => {
        if (event.key !== 'Escape') return;
        // Gives up the gesture only: the selection stays.
        event.stopPropagation();
        finish(false, { x: 0, y: 0 });
      };
      function finish(done: boolean, client: { x: number; y: number }) {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', end);
        window.removeEventListener('pointercancel', end);
        window.removeEventListener('keydown', key, true);
        gesture.update(() => null);
        onEnd(done, client);
      }
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', end);
      window.addEventListener('pointercancel', end);
      window.addEventListener('keydown', key, true);
    },
    [gesture],
  );

  // Shift+drag on the empty plane draws a selection box instead of moving the view; the
  // toolkit's pan never hears of the press.
  const onPointerDownCapture = useCallback(
    (event: PointerEvent) => {
      const element = area.current;
      if (element && !isTextEntry(event.target) && !element.contains(document.activeElement)) element.focus({ preventScroll: true });
      const target = event.target as Element;
      if (!event.shiftKey || event.button !== 0 || !target.classList.contains('react-flow__pane')) return;
      event.stopPropagation();
      event.preventDefault();
      const start = { x: event.clientX, y: event.clientY };
      let moved = false;
      follow(
        (client) => {
          moved ||= Math.hypot(client.x - start.x, client.y - start.y) > DRAG_DISTANCE;
          if (moved) gesture.update(() => ({ kind: 'box', box: boxBetween(localPoint(start), localPoint(client)) }));
        },
        (done, client) => {
          if (!done || !moved) return;
          // The click that follows the release comes before any timer; a box let go over a node has none.
          boxJustDrawn.current = true;
          setTimeout(() => (boxJustDrawn.current = false), 0);
          const box = boxBetween(flow.screenToFlowPosition(start, { snapToGrid: false }), flow.screenToFlowPosition(client, { snapToGrid: false }));
          const ids = idsInBox(latestNodes.current, box);
          store.update((state) => selectMany(state, ids, true));
        },
      );
    },
    [area, flow, follow, gesture, latestNodes, localPoint, store],
  );
  // The toolkit's pan listens for the mouse press, not the pointer's: it is held back too.
  const onMouseDownCapture = useCallback((event: MouseEvent) => {
    const target = event.target as Element;
    if (event.shiftKey && event.button === 0 && target.classList.contains('react-flow__pane')) event.stopPropagation();
  }, []);

  const startLink: StartLink = useCallback(
    (nodeKey, event) => {
      const from = latestNodes.current.find((node) => node.id === nodeKey);
      if (event.button !== 0 || !from) return;
      event.preventDefault();
      event.stopPropagation();
      const start = { x: event.clientX, y: event.clientY };
      const source = localPoint(flow.flowToScreenPosition(leavingPoint(from.position)));
      let moved = false;
      let over: PlaylistNode | null = null;
      follow(
        (client) => {
          moved ||= Math.hypot(client.x - start.x, client.y - start.y) > DRAG_DISTANCE;
          over = nodeAt(latestNodes.current, flow.screenToFlowPosition(client, { snapToGrid: false }));
          let target: Rect | null = null;
          if (over) {
            const { zoom } = flow.getViewport();
            target = { ...localPoint(flow.flowToScreenPosition(over.position)), width: NODE_WIDTH * zoom, height: NODE_HEIGHT * zoom };
          }
          if (moved) gesture.update(() => ({ kind: 'link', from: source, to: localPoint(client), target }));
        },
        (done) => {
          const reached: PlaylistNode | null = over;
          if (!done || !moved || reached === null) return;
          store.update((state) => updateFields(state, from.data.label, { next: reached.data.label }));
        },
      );
    },
    [flow, follow, gesture, latestNodes, localPoint, store],
  );

  const host = useHost();
  const asking = useRef(false);
  // The canvas's own keys; a text field keeps its keys to itself.
  const onKeyDownCapture = useCallback(
    (event: KeyboardEvent) => {
      if (isTextEntry(event.target)) return;
      const action = canvasKeyAction(event);
      if (!action) return;
      // Ahead of the toolkit, whose focused node would move by the arrow keys on its own.
      event.preventDefault();
      event.stopPropagation();
      switch (action.kind) {
        case 'select all':
          store.update(selectAll);
          return;
        case 'select none':
          store.update((state) => select(state, null));
          return;
        case 'move': {
          const moves = selectionMovedBy(latestNodes.current, action.dx, action.dy);
          store.update((state) => moveItems(state, moves));
          return;
        }
        case 'delete':
          if (asking.current || store.get().selectedIds.size === 0) return;
          asking.current = true;
          void deleteSelection({ current: store.get, update: store.update, messageBox: (box) => host.messageBox(box) }).finally(
            () => (asking.current = false),
          );
      }
    },
    [host, latestNodes, store],
  );

  const areaHandlers = useMemo(
    () => ({ onPointerDownCapture, onMouseDownCapture, onKeyDownCapture }),
    [onPointerDownCapture, onMouseDownCapture, onKeyDownCapture],
  );
  return { gesture, startLink, onPaneClick, areaHandlers };
}
