import type { HostAdapter } from './adapter';
import { CLOSE_REQUESTED_EVENT } from './protocol';
import type { HostAnswer, HostRequest, MessageBoxRequest } from './protocol';

export type CloseRequestedListener = () => void;

export interface Host {
  // Resolves with the command's value; rejects with its failure value (a text, or a list
  // of texts for a refused save). A call withdrawn through `signal` is dropped where the
  // host can tell (the browser host, whose request is then cut off: it rejects at once);
  // elsewhere its answer still comes.
  invoke<T = unknown>(command: string, args?: Record<string, unknown>, signal?: AbortSignal): Promise<T>;
  setTitle(title: string): Promise<void>;
  // A close request: without a subscription the window closes and the application ends.
  close(): Promise<void>;
  // While at least one listener is subscribed, close requests only notify.
  onCloseRequested(listener: CloseRequestedListener): () => void;
  destroy(): Promise<void>;
  version(): Promise<string>;
  // The folder the application was started with, handed out once; null without one.
  takeStartPlayRoot(): Promise<string | null>;
  messageBox(request: MessageBoxRequest): Promise<string>;
  mediaUrl(path: string): string;
  // A tab the browser may close or reload asks first while `unsaved()` holds; a page that
  // has ended (the editor left through its own guard) asks no more. A desktop window's
  // close goes through onCloseRequested instead, so there this does nothing.
  askBeforeUnload(unsaved: () => boolean): () => void;
}

function unwrap(answer: HostAnswer): unknown {
  if ('ok' in answer) return answer.ok;
  throw answer.err;
}

// `events` is where the host delivers its notifications; `endPage` runs when a host
// without a native window has closed.
export function createHost(adapter: HostAdapter, events: EventTarget, endPage: () => void = () => {}): Host {
  const listeners = new Set<CloseRequestedListener>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  events.addEventListener(CLOSE_REQUESTED_EVENT, notify);

  let pageEnded = false;

  const request = async (message: HostRequest, signal?: AbortSignal): Promise<unknown> => unwrap(await adapter.send(message, signal));
  const ended = async (message: HostRequest) => {
    await request(message);
    if (adapter.closesLocally) {
      pageEnded = true;
      endPage();
    }
  };

  return {
    invoke: async <T>(command: string, args: Record<string, unknown> = {}, signal?: AbortSignal) =>
      (await request({ command, args }, signal)) as T,
    setTitle: async (title) => {
      adapter.showTitle?.(title);
      await request({ host: 'set_title', title });
    },
    close: async () => {
      // A host without a native window sees close requests only from here.
      if (adapter.closesLocally && listeners.size > 0) {
        events.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
        return;
      }
      await ended({ host: 'close' });
    },
    onCloseRequested: (listener) => {
      const wrapped: CloseRequestedListener = () => listener();
      listeners.add(wrapped);
      if (listeners.size === 1) void request({ host: 'set_close_subscribed', subscribed: true }).catch(() => {});
      return () => {
        if (!listeners.delete(wrapped)) return;
        if (listeners.size === 0) void request({ host: 'set_close_subscribed', subscribed: false }).catch(() => {});
      };
    },
    destroy: () => ended({ host: 'destroy' }),
    version: async () => String(await request({ host: 'version' })),
    takeStartPlayRoot: async () => {
      const path = await request({ host: 'take_start_play_root' });
      return typeof path === 'string' ? path : null;
    },
    messageBox: async (box) => {
      if (adapter.showMessageBox) return adapter.showMessageBox(box);
      return String(await request({ host: 'message_box', ...box }));
    },
    mediaUrl: (path) => adapter.mediaUrl(path),
    askBeforeUnload: (unsaved) => adapter.askBeforeUnload?.(() => !pageEnded && unsaved()) ?? (() => {}),
  };
}
