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
}
