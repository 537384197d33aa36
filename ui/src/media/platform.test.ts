import { describe, expect, it } from 'vitest';

import { thumbnailPlatform } from './platform';
import type { PlatformReport, ThumbnailPlatform } from './platform';

const UA = {
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko)',
  freebsd: 'Mozilla/5.0 (X11; FreeBSD amd64; rv:120.0) Gecko/20100101 Firefox/120.0',
  chromeos: 'Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
};

describe('which system the thumbnails are made for', () => {
  it.each<[string, PlatformReport, ThumbnailPlatform]>([
    ['Chromium-based view on Windows', { userAgentDataPlatform: 'Windows', platform: 'Win32', userAgent: UA.windows }, 'windows'],
    ['Windows without client hints', { platform: 'Win32', userAgent: UA.windows }, 'windows'],
    ['Windows from the user agent alone', { userAgent: UA.windows }, 'windows'],
    ['WebKit on macOS', { platform: 'MacIntel', userAgent: UA.mac }, 'macos'],
    ['Chromium on macOS', { userAgentDataPlatform: 'macOS', platform: 'MacIntel', userAgent: UA.mac }, 'macos'],
    ['WebKitGTK on Linux', { platform: 'Linux x86_64', userAgent: UA.linux }, 'linux'],
    ['Chromium on Linux', { userAgentDataPlatform: 'Linux', platform: 'Linux x86_64', userAgent: UA.linux }, 'linux'],
    ['Android with client hints', { userAgentDataPlatform: 'Android', platform: 'Linux armv8l', userAgent: UA.android }, 'other'],
    ['Android web view reporting Linux', { platform: 'Linux aarch64', userAgent: UA.android }, 'other'],
    ['iPhone, whose user agent says "like Mac OS X"', { platform: 'iPhone', userAgent: UA.iphone }, 'other'],
    ['iPhone from the user agent alone', { userAgent: UA.iphone }, 'other'],
    ['FreeBSD', { platform: 'FreeBSD amd64', userAgent: UA.freebsd }, 'other'],
    ['FreeBSD from the user agent alone', { userAgent: UA.freebsd }, 'other'],
    ['ChromeOS', { userAgentDataPlatform: 'Chrome OS', platform: 'Linux x86_64', userAgent: UA.chromeos }, 'other'],
    ['client hints emptied by an override fall back to navigator.platform', { userAgentDataPlatform: '', platform: 'Win32', userAgent: UA.linux }, 'windows'],
    ['nothing reported', {}, 'other'],
  ])('%s', (_, report, platform) => {
    expect(thumbnailPlatform(report)).toBe(platform);
  });
});
