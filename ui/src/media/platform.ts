/** Which way a video becomes a picture on the system the UI runs on. */
export type ThumbnailPlatform = 'linux' | 'windows' | 'macos' | 'other';

/** The browser's own report of the system it runs on. */
export interface PlatformReport {
  /** navigator.userAgentData.platform, where the browser has it ("Windows", "macOS", "Linux", "Android"…). */
  readonly userAgentDataPlatform?: string | undefined;
  /** navigator.platform ("Win32", "MacIntel", "Linux x86_64"…). */
  readonly platform?: string | undefined;
  readonly userAgent?: string | undefined;
}

/**
 * The system named by the most specific report the browser gives. Android reports itself
 * as Linux in navigator.platform, and iOS as "like Mac OS X" in its user agent; neither has
 * the desktop thumbnail machinery, so both count as other systems.
 */
export function thumbnailPlatform(report: PlatformReport): ThumbnailPlatform {
  const userAgent = report.userAgent ?? '';
  if (/android/i.test(userAgent) || /android/i.test(report.userAgentDataPlatform ?? '')) return 'other';
  const named = report.userAgentDataPlatform || report.platform || userAgent;
  if (/iphone|ipad|ipod/i.test(named)) return 'other';
  if (/^win|windows/i.test(named)) return 'windows';
  if (/^mac|macos|macintosh|mac os x/i.test(named)) return 'macos';
  if (/linux/i.test(named)) return 'linux';
  return 'other';
}

interface NavigatorWithUserAgentData {
  userAgentData?: { platform?: string };
  platform?: string;
  userAgent?: string;
}

export function browserPlatformReport(): PlatformReport {
  const nav = (globalThis as { navigator?: NavigatorWithUserAgentData }).navigator;
  return { userAgentDataPlatform: nav?.userAgentData?.platform, platform: nav?.platform, userAgent: nav?.userAgent };
}
