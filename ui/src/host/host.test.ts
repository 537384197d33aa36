import { describe, expect, it } from 'vitest';
import type { HostAdapter } from './adapter';
import { createDesktopAdapter } from './desktopAdapter';
import { createHost } from './host';
import { messageBoxButtons } from './inPageMessageBox';
import { createWebAdapter } from './webAdapter';
import { CLOSE_REQUESTED_EVENT } from './protocol';
import type { HostAnswer, HostRequest } from './protocol';

function fakeAdapter(answer: (request: HostRequest) => HostAnswer = () => ({ ok: null }), closesLocally = false) {
  const sent: HostRequest[] = [];
  const adapter: HostAdapter = {
    send: async (request) => {
      sent.push(request);
      return answer(request);
    },
    mediaUrl: (path) => `media:${path}`,
    closesLocally,
  };
  return { adapter, sent };
}

describe('host channel', () => {
  it('resolves with the value and rejects with the failure value as sent', async () => {
    const { adapter, sent } = fakeAdapter((request) =>
      'command' in request && request.command === 'save_playlist_file' ? { err: ['a', 'b'] } : { ok: { valid: true } },
    );
    const host = createHost(adapter, new EventTarget());
    await expect(host.invoke('validate_play_root', { path: '/p' })).resolves.toEqual({ valid: true });
    await expect(host.invoke('save_playlist_file')).rejects.toEqual(['a', 'b']);
    expect(sent[1]).toEqual({ command: 'save_playlist_file', args: {} });
  });

  it('tells the host about the subscription only when it starts and ends', async () => {
    const { adapter, sent } = fakeAdapter();
    const events = new EventTarget();
    const host = createHost(adapter, events);
    const heard: string[] = [];
    const offA = host.onCloseRequested(() => heard.push('a'));
    const offB = host.onCloseRequested(() => heard.push('b'));
    events.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
    offA();
    offA();
    offB();
    events.dispatchEvent(new Event(CLOSE_REQUESTED_EVENT));
    expect(heard).toEqual(['a', 'b']);
    expect(sent).toEqual([
      { host: 'set_close_subscribed', subscribed: true },
      { host: 'set_close_subscribed', subscribed: false },
    ]);
  });

  it('in a host without a window, a close request with a subscription only notifies', async () => {
    const { adapter, sent } = fakeAdapter(() => ({ ok: null }), true);
    const events = new EventTarget();
    let ended = 0;
    const host = createHost(adapter, events, () => ended++);
    const off = host.onCloseRequested(() => {});
    let notified = 0;
    events.addEventListener(CLOSE_REQUESTED_EVENT, () => notified++);
    await host.close();
    expect([notified, ended]).toEqual([1, 0]);
    off();
    await host.close();
    expect([notified, ended]).toEqual([1, 1]);
    expect(sent.at(-1)).toEqual({ host: 'close' });
  });

  it('a desktop reply that never carried an answer becomes a failure, not a success', async () => {
    const replies: unknown[] = ['{"ok":"0.1.0"}', undefined, '{"err":"boom"}'];
    const adapter = createDesktopAdapter({ postMessage: async () => replies.shift() });
    const host = createHost(adapter, new EventTarget());
    await expect(host.version()).resolves.toBe('0.1.0');
    await expect(host.version()).rejects.toBe('the host gave no answer');
    await expect(host.invoke('x')).rejects.toBe('boom');
  });

  it('builds media URLs with the path as one encoded segment', () => {
    const adapter = createDesktopAdapter({ postMessage: async () => '{"ok":null}' });
    expect(adapter.mediaUrl('C:\\plays\\lobby/images/a b#1.png')).toBe(
      'brivo-media://media/C%3A%5Cplays%5Clobby%2Fimages%2Fa%20b%231.png',
    );
  });
});

describe('leaving a browser tab', () => {
  // The tab as the browser sees it: a window that hears beforeunload, which the page may cancel.
  function tab() {
    const view = new EventTarget();
    const adapter = createWebAdapter({ search: '?token=t' } as Location, { defaultView: view } as unknown as Document);
    const asks = () => !view.dispatchEvent(new Event('beforeunload', { cancelable: true }));
    return { adapter, asks };
  }

  it('asks only while there are unsaved changes, and no more once the guard is gone', () => {
    const { adapter, asks } = tab();
    const host = createHost(adapter, new EventTarget());
    let unsaved = false;
    const stop = host.askBeforeUnload(() => unsaved);
    expect(asks()).toBe(false);
    unsaved = true;
    expect(asks()).toBe(true);
    stop();
    expect(asks()).toBe(false);
  });

  it('asks nothing once the editor has ended the page itself, even with changes discarded', async () => {
    const { adapter, asks } = tab();
    const host = createHost({ ...adapter, send: async () => ({ ok: null }) }, new EventTarget());
    host.askBeforeUnload(() => true);
    expect(asks()).toBe(true);
    await host.destroy();
    expect(asks()).toBe(false);
  });

  it('a desktop window has no tab to guard: its close goes through the close request', () => {
    const host = createHost(createDesktopAdapter({ postMessage: async () => '{"ok":null}' }), new EventTarget());
    expect(() => host.askBeforeUnload(() => true)()).not.toThrow();
  });
});

describe('in-page message box buttons', () => {
  it.each([
    [undefined, ['OK'], ['Ok'], 'Ok'],
    ['Ok' as const, ['OK'], ['Ok'], 'Ok'],
    ['OkCancel' as const, ['OK', 'Cancel'], ['Ok', 'Cancel'], 'Cancel'],
    [{ yes: 'OK', no: 'No', cancel: 'Cancel' }, ['OK', 'No', 'Cancel'], ['OK', 'No', 'Cancel'], 'Cancel'],
    [{ yes: 'Overwrite', cancel: 'Keep editing' }, ['Overwrite', 'Keep editing'], ['Overwrite', 'Keep editing'], 'Keep editing'],
  ])('%j shows %j and answers %j', (buttons, labels, answers, dismissed) => {
    const spec = messageBoxButtons({ text: 't', ...(buttons ? { buttons } : {}) });
    expect(spec.buttons.map((b) => b.label)).toEqual(labels);
    expect(spec.buttons.map((b) => b.answer)).toEqual(answers);
    expect(spec.dismissAnswer).toBe(dismissed);
  });
});
