import type { HostAdapter } from './adapter';
import { showInPageMessageBox } from './inPageMessageBox';
import { parseJson, stringifyJson } from './json';
import { encodeMediaPath, isHostAnswer } from './protocol';
import type { HostAnswer, HostRequest } from './protocol';

// The browser host hands out its address with the access token as a query parameter;
// the page keeps the token and sends it with every request.
export function createWebAdapter(location: Location, doc: Document): HostAdapter {
  const token = new URLSearchParams(location.search).get('token') ?? '';
  return {
    // A withdrawn request's connection is closed, by which the host knows to drop it; the
    // fetch then rejects with the signal's reason.
    async send(request: HostRequest, signal?: AbortSignal): Promise<HostAnswer> {
      const response = await fetch('/ipc', {
        method: 'POST',
        signal,
        headers: { 'Content-Type': 'application/json', 'X-Brivo-Token': token },
        body: stringifyJson(request),
      });
      // Read as a blob first: `response.text()` decodes a long answer (the scan of a big
      // play-root runs to megabytes) on the page's thread in one go, blocking it for over
      // 100 ms; a blob's text arrives without such a block.
      const answer: unknown = await response
        .blob()
        .then((body) => body.text())
        .then(parseJson)
        .catch(() => undefined);
      if (!isHostAnswer(answer)) return { err: `the host answered ${response.status}` };
      return answer;
    },
    mediaUrl(path: string): string {
      return `/media/${encodeMediaPath(path)}?token=${encodeURIComponent(token)}`;
    },
    showMessageBox: (request) => showInPageMessageBox(doc, request),
    closesLocally: true,
    showTitle: (title) => {
      doc.title = title;
    },
    askBeforeUnload: (unsaved) => {
      const view = doc.defaultView;
      if (!view) return () => {};
      // The browser shows its own question; the page may only say that one is needed.
      const onBeforeUnload = (event: BeforeUnloadEvent) => {
        if (unsaved()) event.preventDefault();
      };
      view.addEventListener('beforeunload', onBeforeUnload);
      return () => view.removeEventListener('beforeunload', onBeforeUnload);
    },
  };
}
