// The canvas's records of one editor, kept up to date by applying what each step of the
// editor says it changed. Whoever makes the editor makes this beside it.
import { createContext, useContext } from 'react';

import type { EditorChange } from '../editor/change';
import { initialLayout } from '../editor/layout';
import type { EditorModel } from '../editor/model';
import type { EditorState } from '../editor/state';
import { makeResolver } from '../playlist/references';
import type { Resolver } from '../playlist/references';
import type { PlaylistNode } from './CanvasNode';
import { NO_EDGES, NO_NODES, buildFlowEdges, buildNodes } from './flowElements';
import type { EdgeBuild, EdgeList, NodeBuild } from './flowElements';

export interface CanvasModel {
  /** One node per item; the same list while no node changes. */
  readonly nodes: (state: EditorState) => PlaylistNode[];
  /** The edge records; the same list while no record changes. */
  readonly edges: (state: EditorState) => EdgeList;
}

const touchesNodes = (change: EditorChange) =>
  change.everything ||
  change.replaced.size > 0 ||
  change.added.size > 0 ||
  change.removed.size > 0 ||
  change.playStart ||
  change.positions ||
  change.selection;

/** Edges show only the focused item's links: a selection that keeps the focus leaves them alone. */
const touchesEdges = (change: EditorChange, focusMoved: boolean) =>
  change.everything ||
  change.replaced.size > 0 ||
  change.added.size > 0 ||
  change.removed.size > 0 ||
  (change.selection && focusMoved);

/** `mediaUrl` gives a node's picture for an item's file; one function for the editor's life. */
export function createCanvasModel(editor: EditorModel, mediaUrl: (file: string) => string): CanvasModel {
  const follower = editor.feed.follow();
  let nodes: NodeBuild = NO_NODES;
  let edges: EdgeBuild = NO_EDGES;
  let shownEdges: EdgeList = NO_EDGES;
  let resolve: Resolver = NO_NODES.resolve;
  const current = (state: EditorState) => {
    const change = follower.take(state);
    const { selectedId, selectedIds } = state;
    const edgesChange = touchesEdges(change, selectedId !== edges.selectedId);
    if (touchesNodes(change) || edgesChange) {
      const items = editor.keyedItems(state);
      if (touchesNodes(change)) {
        const { play_start: playStart } = state.document;
        const layout = () => initialLayout(state.document);
        // A changed id or file can make any item's reference name an item, or none; the
        // nodes then look at every item's links again, else only at the changed items'.
        if (change.everything || change.ids || change.files || resolve === NO_NODES.resolve) {
          resolve = makeResolver(items.map((entry) => entry.item));
        }
        nodes = buildNodes({ items, playStart, positions: state.positions, selectedIds, mediaUrl, resolve, initialLayout: layout }, nodes);
      }
      if (edgesChange) {
        // A changed id or file can make any reference resolve elsewhere.
        edges = buildFlowEdges(items, selectedId, edges, change.everything || change.ids || change.files);
        if (edges.records !== shownEdges.records) shownEdges = edges;
      }
    }
    return { nodes: nodes.nodes, edges: shownEdges };
  };
  return { nodes: (state) => current(state).nodes, edges: (state) => current(state).edges };
}

export const CanvasModelContext = createContext<CanvasModel | null>(null);

export function useCanvasModel(): CanvasModel {
  const model = useContext(CanvasModelContext);
  if (model === null) throw new Error('useCanvasModel needs a CanvasModelContext provider');
  return model;
}
