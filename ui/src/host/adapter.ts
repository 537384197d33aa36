import type { HostAnswer, HostRequest, MessageBoxRequest } from './protocol';

// One per host. Everything else in host/ is shared.
export interface HostAdapter {
  // `signal` withdraws the request, where the transport can cut it off.
  send(request: HostRequest, signal?: AbortSignal): Promise<HostAnswer>;
  mediaUrl(path: string): string;
  // Present where the host draws message boxes inside the page instead of natively.
  showMessageBox?(request: MessageBoxRequest): Promise<string>;
  // Present where close requests can only come from the page itself (no native window).
  closesLocally?: boolean;
  // Present where the window title is the page's own.
  showTitle?(title: string): void;
  // Present where the browser itself can close or reload the page (a tab): asks before it
  // goes whenever `unsaved()` says so. Answers the way to stop asking.
  askBeforeUnload?(unsaved: () => boolean): () => void;
}
