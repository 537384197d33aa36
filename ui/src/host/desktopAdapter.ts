import type { HostAdapter } from './adapter';
import { DESKTOP_MEDIA_ORIGIN, DESKTOP_MESSAGE_HANDLER, encodeMediaPath, isHostAnswer } from './protocol';
import type { HostAnswer, HostRequest } from './protocol';
import { parseJson, stringifyJson } from './json';

export interface ScriptMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

type WebKitWindow = Window & {
  webkit?: { messageHandlers?: Record<string, ScriptMessageHandler | undefined> };
};

export function desktopMessageHandler(win: Window): ScriptMessageHandler | undefined {
  return (win as WebKitWindow).webkit?.messageHandlers?.[DESKTOP_MESSAGE_HANDLER];
}

// The request goes as JSON text and the reply comes back as JSON text, so neither side
// depends on how WebKit converts objects between script and native values.
// `mediaBase` is where the host serves media; the WebView2 host reuses this adapter with its own.
export function createDesktopAdapter(
  handler: ScriptMessageHandler,
  mediaBase: string = DESKTOP_MEDIA_ORIGIN,
): HostAdapter {
  return {
    async send(request: HostRequest): Promise<HostAnswer> {
      const reply = await handler.postMessage(stringifyJson(request));
      const answer: unknown = typeof reply === 'string' ? parseJson(reply) : reply;
      // A reply the host dropped resolves with undefined; turn it into a failure rather
      // than a success with no value.
      if (!isHostAnswer(answer)) return { err: 'the host gave no answer' };
      return answer;
    },
    mediaUrl(path: string): string {
      return `${mediaBase}/${encodeMediaPath(path)}`;
    },
  };
}
