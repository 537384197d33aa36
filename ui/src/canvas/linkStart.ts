// How a node's lower dot hands a link drag to the plane, which alone knows where the
// other nodes stand and draws the line; a node never redraws for it.
import { createContext } from 'react';
import type { PointerEvent } from 'react';

/** Starts dragging a link out of the node with this key. */
export type StartLink = (nodeKey: string, event: PointerEvent<Element>) => void;

export const LinkStartContext = createContext<StartLink>(() => {});
