import type { Item, PlaylistFile, SerialTrigger, TimeTrigger } from './types';
import { ITEM_FIELDS } from './types';

// Edits append keys in whatever order they happen (a `next` chosen after the
// triggers exist lands last), but the command interface promises the file's key
// order. These rebuild a record in that order and drop keys the record does not
// define or that hold undefined, so JSON.stringify gives the expected shape.

export function wireSerialTrigger(t: SerialTrigger): SerialTrigger {
  return { receive: t.receive, jump_to: t.jump_to };
}

export function wireTimeTrigger(t: TimeTrigger): TimeTrigger {
  return { elapsed_ms: t.elapsed_ms, send: t.send };
}

export function wireItem(item: Item): Item {
  const out: Record<string, unknown> = {};
  for (const key of ITEM_FIELDS) {
    const value = item[key];
    if (value === undefined) continue;
    out[key] = value;
  }
  out.serial_triggers = (item.serial_triggers ?? []).map(wireSerialTrigger);
  out.time_triggers = (item.time_triggers ?? []).map(wireTimeTrigger);
  return out as unknown as Item;
}

export function wirePlaylist(doc: PlaylistFile): PlaylistFile {
  return {
    play_start: doc.play_start,
    media_path: doc.media_path,
    ...(doc.authored_with === undefined ? {} : { authored_with: doc.authored_with }),
    playlist: doc.playlist.map(wireItem),
  };
}
