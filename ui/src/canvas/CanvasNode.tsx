import { Handle, Position } from '@xyflow/react';
import type { Node, NodeProps } from '@xyflow/react';
import { memo, useContext, useState } from 'react';

import { ShownName } from '../names/ShownName';
import { shownName } from '../names/nameText';
import { VIDEO_TYPE } from '../playlist/itemRules';
import { useVideoThumbnail } from '../media/useVideoThumbnail';
import { LinkStartContext } from './linkStart';
import { usePlayingMark } from './marks';

/** What a node shows of its item; the canvas builds it from the document. */
export interface PlaylistNodeData extends Record<string, unknown> {
  /** The item's id. */
  readonly label: string;
  /** The item's `type`: "video", "image", or whatever a hand-written file says. */
  readonly itemType: string;
  /** The media URL of the item's file. */
  readonly mediaSrc: string;
  /** The item's id equals play_start exactly (a base-name match does not count). */
  readonly isPlayStart: boolean;
  /** The item has a non-empty `reversed_file`. */
  readonly isReversePaired: boolean;
  readonly isSelected: boolean;
  /** The file's name, when it differs from the id. */
  readonly fileName: string | null;
  /** The item's references that name no item, each drawn as a stub. */
  readonly missing: readonly MissingTarget[];
}

/** A `next` or serial trigger's target that names no item. */
export interface MissingTarget {
  readonly kind: 'next' | 'serial';
  /** The text stored. */
  readonly name: string;
  /** The trigger's receive byte; null for `next`. */
  readonly receive: string | null;
}

export const PLAYLIST_NODE_TYPE = 'playlistItem';

export type PlaylistNode = Node<PlaylistNodeData, typeof PLAYLIST_NODE_TYPE>;

// Every node has the same size, fixed by the style sheet (the id and the file name below it
// keep to one line each, the picture giving the second line its room),
// so the canvas knows it before the browser lays anything out and can draw edges and fit
// the view in the first frame.
export const NODE_WIDTH = 132;
export const NODE_HEIGHT = 124;
const ANCHOR = 6;

/**
 * Where the anchors sit, handed to the toolkit with every node so that it need not
 * measure them: centred on the top and bottom edges, so that an edge leaves 3 units below
 * its source and arrives 3 units above its target.
 */
export const NODE_ANCHORS = [
  { type: 'target', position: Position.Top, x: (NODE_WIDTH - ANCHOR) / 2, y: -ANCHOR / 2, width: ANCHOR, height: ANCHOR },
  {
    type: 'source',
    position: Position.Bottom,
    x: (NODE_WIDTH - ANCHOR) / 2,
    y: NODE_HEIGHT - ANCHOR / 2,
    width: ANCHOR,
    height: ANCHOR,
  },
] satisfies Node['handles'];

/** Where a node's edges leave it, for a node standing at `at`: the middle of its bottom anchor's lower side. */
export const leavingPoint = (at: { x: number; y: number }) => ({ x: at.x + NODE_WIDTH / 2, y: at.y + NODE_HEIGHT + ANCHOR / 2 });

/** Where edges arrive at a node standing at `at`: the middle of its top anchor's upper side. */
export const arrivingPoint = (at: { x: number; y: number }) => ({ x: at.x + NODE_WIDTH / 2, y: at.y - ANCHOR / 2 });

/**
 * A picture filling the node's picture box. One that cannot be read leaves the box empty:
 * no broken-picture sign, no alternative text. Only nodes in view are drawn, so only the
 * pictures in view are read.
 */
function Picture({ src }: { src: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  if (failed === src) return <div className="canvas-node__thumb" />;
  return (
    <img
      className="canvas-node__thumb"
      src={src}
      alt=""
      draggable={false}
      decoding="async"
      onError={() => setFailed(src)}
    />
  );
}

function VideoPicture({ mediaSrc }: { mediaSrc: string }) {
  const thumbnail = useVideoThumbnail(mediaSrc);
  if (thumbnail.state !== 'picture') {
    return (
      <div className="canvas-node__icon" aria-hidden="true">
        🎬
      </div>
    );
  }
  return <Picture src={thumbnail.url} />;
}

/** How many characters at its end a name that is too long keeps: "03 Found…webm(2)". */
export const KEPT_END = 7;

// A name whose first letter is of a right-to-left script reads from the right: its end
// then stands on the left.
const RIGHT_TO_LEFT_FIRST = /^\P{L}*[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}]/u;

/**
 * A name on one line that, when too long, is cut in its middle: the start gives way to
 * an ellipsis and the last characters stay, since names made from one file differ at
 * their end. The style sheet does the cutting, so nothing is measured; both parts
 * together read as the whole name.
 */
function MiddleCut({ text, className }: { text: string; className: string }) {
  const chars = Array.from(text);
  const cut = chars.length > KEPT_END * 2;
  return (
    <div className={`${className} middle-cut`} title={shownName(text)} dir={RIGHT_TO_LEFT_FIRST.test(text) ? 'rtl' : undefined}>
      <span className="middle-cut__start">
        <ShownName text={cut ? chars.slice(0, -KEPT_END).join('') : text} />
      </span>
      {cut && (
        <span className="middle-cut__end">
          <ShownName text={chars.slice(-KEPT_END).join('')} />
        </span>
      )}
    </div>
  );
}

/** One playlist item on the canvas: anchors, picture, label and badges. */
function CanvasNodeView({ id, data }: NodeProps<PlaylistNode>) {
  const { label, itemType, mediaSrc, isPlayStart, isReversePaired, isSelected, fileName, missing } = data;
  const isPlaying = usePlayingMark(id);
  let className = 'canvas-node';
  if (isPlayStart) className += ' canvas-node--play-start';
  if (isSelected) className += ' canvas-node--selected';
  if (isPlaying) className += ' canvas-node--simulator-playing';
  if (fileName !== null) className += ' canvas-node--two-lines';
  return (
    <div className={className}>
      <Handle type="target" position={Position.Top} isConnectable={false} />
      {itemType === VIDEO_TYPE ? <VideoPicture mediaSrc={mediaSrc} /> : <Picture src={mediaSrc} />}
      <MiddleCut text={label} className="canvas-node__label" />
      {fileName !== null && <MiddleCut text={fileName} className="canvas-node__file" />}
      {isPlayStart && <span className="canvas-node__badge canvas-node__badge--start">▶ start</span>}
      {isReversePaired && <span className="canvas-node__badge canvas-node__badge--reverse">⏪ reverse</span>}
      {missing.length > 0 && <MissingStubs missing={missing} />}
      <LinkDot nodeKey={id} />
    </div>
  );
}

/**
 * A short dashed line for each reference that names no item, leaving the node where its
 * links leave it, with the name it gives: a typo shows where a loop would show nothing.
 */
function MissingStubs({ missing }: { missing: readonly MissingTarget[] }) {
  return (
    <div className="canvas-node__stubs" aria-label="references that name no item">
      {missing.map((target, at) => {
        const what = target.kind === 'next' ? 'next' : `serial trigger ${target.receive ?? ''}`;
        return (
          <div key={at} className={`canvas-node__stub canvas-node__stub--${target.kind}`} title={`${what} "${shownName(target.name)}" names no item`}>
            <span className="canvas-node__stub-line" />
            <span className="canvas-node__stub-label">
              {target.receive !== null && <span className="canvas-node__stub-byte">{target.receive}</span>}
              <ShownName text={target.name} />
            </span>
          </div>
        );
      })}
    </div>
  );
}

/**
 * The lower dot, where the item's `next` leaves it: dragging from it draws a link instead
 * of moving the node. It stands where the toolkit's own anchor stood, and takes the
 * pointer a little around itself so that it can be caught.
 */
function LinkDot({ nodeKey }: { nodeKey: string }) {
  const startLink = useContext(LinkStartContext);
  return (
    <div
      className="canvas-node__link-dot nodrag nopan"
      title="Drag to another item to link it as next"
      onPointerDown={(event) => startLink(nodeKey, event)}
    />
  );
}

/**
 * Drawn again only when its data changes. The toolkit hands a node where it stands and
 * whether it is dragged as well, which the node does not show: a drag, even of every node
 * at once, moves the nodes' frames without drawing what is inside them again.
 */
export const CanvasNode = memo(CanvasNodeView, (before, after) => before.id === after.id && before.data === after.data);
