/** What a view gets for a video's media URL. */
export type VideoThumbnail =
  | { readonly state: 'unknown' }
  | { readonly state: 'unavailable' }
  | { readonly state: 'picture'; readonly url: string };

const UNKNOWN: VideoThumbnail = { state: 'unknown' };

/** The still picture for a video's media URL; until the cache exists every answer is "not yet known". */
export function useVideoThumbnail(mediaUrl: string | null | undefined): VideoThumbnail {
  void mediaUrl;
  return UNKNOWN;
}
