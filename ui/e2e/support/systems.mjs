// Makes a page report another operating system through Chromium's user-agent override:
// the user agent, navigator.platform and the client hints all say the same.
const SYSTEMS = {
  windows: {
    userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
    platform: 'Win32',
    hints: 'Windows',
  },
  macos: {
    userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
    platform: 'MacIntel',
    hints: 'macOS',
  },
  // Neither Linux, Windows nor macOS: the page grabs frames itself.
  freebsd: {
    userAgent: 'Mozilla/5.0 (X11; FreeBSD amd64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
    platform: 'FreeBSD amd64',
    hints: 'FreeBSD',
  },
};

// Call before the page loads; the override holds across its navigations.
export async function emulateSystem(page, name) {
  const system = SYSTEMS[name];
  if (!system) throw new Error(`no such system: ${name}`);
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setUserAgentOverride', {
    userAgent: system.userAgent,
    platform: system.platform,
    userAgentMetadata: {
      brands: [{ brand: 'Chromium', version: '120' }],
      fullVersion: '120.0.0.0',
      platform: system.hints,
      platformVersion: '10.0.0',
      architecture: 'x86',
      model: '',
      mobile: false,
    },
  });
  return session;
}
