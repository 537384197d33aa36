// The playlist records exactly as they travel across the command interface and
// sit in playlist.brv: snake_case members, and an optional field is left out
// (never null, never undefined) when absent.

/**
 * An integer of the file: a number within ±2^53, a bigint beyond, so that a hand-written
 * value comes back from a save exactly as it was.
 */
export type Int = number | bigint;

export interface SerialTrigger {
  readonly receive: Int;
  /** Reference to the item to jump to; empty until the author picks a target. */
  readonly jump_to: string;
}

export interface TimeTrigger {
  readonly elapsed_ms: Int;
  readonly send: Int;
}

export interface Item {
  readonly type: string;
  readonly id: string;
  /** Play-root-relative path as the library spells it (videos/intro.mp4), or absolute. */
  readonly file: string;
  readonly volume?: Int;
  /** Seconds an image stays up before its `next` follows. */
  readonly timeout?: Int;
  /** Reference to the following item; absent means the item loops. */
  readonly next?: string;
  readonly reversed_file?: string;
  readonly on_start_send?: Int;
  readonly on_end_send?: Int;
  readonly serial_triggers: readonly SerialTrigger[];
  readonly time_triggers: readonly TimeTrigger[];
}

export interface PlaylistFile {
  /** Reference to the first item; the empty text means not set. */
  readonly play_start: string;
  /** Carried along untouched by the editor. */
  readonly media_path: string;
  /** Carried along untouched by the editor; the back end sets it on save. */
  readonly authored_with?: string;
  readonly playlist: readonly Item[];
}

/** Item members in the order the file and the command interface use. */
export const ITEM_FIELDS = [
  'type',
  'id',
  'file',
  'volume',
  'timeout',
  'next',
  'reversed_file',
  'on_start_send',
  'on_end_send',
  'serial_triggers',
  'time_triggers',
] as const satisfies readonly (keyof Item)[];

export type OptionalItemField =
  | 'volume'
  | 'timeout'
  | 'next'
  | 'reversed_file'
  | 'on_start_send'
  | 'on_end_send';

export const OPTIONAL_ITEM_FIELDS: ReadonlySet<string> = new Set<OptionalItemField>([
  'volume',
  'timeout',
  'next',
  'reversed_file',
  'on_start_send',
  'on_end_send',
]);
