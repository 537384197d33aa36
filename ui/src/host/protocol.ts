// What travels between the page and either host. Both hosts take the same request
// objects and give the same answers, so the adapters differ only in transport.
//
// Request (page -> host), one JSON object:
//   {"command": NAME, "args": {...}}                      a back-end command
//   {"host": "set_title", "title": TEXT}                  answered null
//   {"host": "close"}                                     a close request, answered null
//   {"host": "set_close_subscribed", "subscribed": BOOL}  answered null
//   {"host": "destroy"}                                   answered null
//   {"host": "version"}                                   answered "0.1.0"
//   {"host": "take_start_play_root"}                      the play-root named on the command line,
//                                                         once; null without one and afterwards
//   {"host": "message_box", "text": TEXT, "title"?: TEXT, "kind"?: "info"|"warning"|"error",
//    "buttons"?: "Ok" | "OkCancel" | {"yes": L, "no"?: L, "cancel": L}}
//                                                         answered with the pressed button;
//                                                         without "no" the box has two buttons
// Answer (host -> page): {"ok": VALUE} or {"err": VALUE}.
//
// Notification (host -> page): the host dispatches a DOM event named
// CLOSE_REQUESTED_EVENT on `window` for every close request while the page is subscribed.

export type MessageBoxKind = 'info' | 'warning' | 'error';
// The labels in the roles yes, no and cancel; a box without a `no` shows only the other two.
export type CustomButtons = { yes: string; no?: string; cancel: string };
export type MessageBoxButtons = 'Ok' | 'OkCancel' | CustomButtons;

export interface MessageBoxRequest {
  text: string;
  title?: string;
  kind?: MessageBoxKind;
  buttons?: MessageBoxButtons;
}

export type HostRequest =
  | { command: string; args: unknown }
  | { host: 'set_title'; title: string }
  | { host: 'close' }
  | { host: 'set_close_subscribed'; subscribed: boolean }
  | { host: 'destroy' }
  | { host: 'version' }
  | { host: 'take_start_play_root' }
  | ({ host: 'message_box' } & MessageBoxRequest);

export type HostAnswer = { ok: unknown } | { err: unknown };

export const CLOSE_REQUESTED_EVENT = 'brivo:close-requested';

// The name under which the desktop host registers its script message handler.
export const DESKTOP_MESSAGE_HANDLER = 'brivo';

// Where the desktop host serves media; the browser host serves them under /media/.
export const DESKTOP_MEDIA_ORIGIN = 'brivo-media://media';

// The Windows host's page channel: a bridge its injected script puts on `window`, with the
// same postMessage(text) -> answer text as WebKit's handler. Media come from the page's own
// https origin, which the host answers from memory and the disk, never from the network.
export const WEBVIEW2_BRIDGE = 'brivoWebView2';
export const WEBVIEW2_MEDIA_BASE = 'https://brivo.example/media';

// The path as one URL segment, the way encodeURIComponent writes it: "/", "\" and ":"
// are encoded too, and the host takes both slashes as separators.
export function encodeMediaPath(path: string): string {
  return encodeURIComponent(path);
}

export function isHostAnswer(value: unknown): value is HostAnswer {
  return typeof value === 'object' && value !== null && ('ok' in value || 'err' in value);
}
