// How the simulated player is assumed to behave. The real player is not part of
// this program, so every rule the engine follows is stated here once: the
// constants the engine reads and the help text the panel shows come from this
// module, and changing a rule starts here. What the other panels read in an item
// too (its type, the default timeout, reverse pairing, playsAsImage) lives in the
// item rules and is quoted here.
import { DEFAULT_IMAGE_TIMEOUT_S, VIDEO_TYPE } from '../playlist/itemRules';

/** Length assumed for a video whose length is not known, until the author types one. */
export const DEFAULT_VIDEO_MS = 10_000;

/**
 * The shortest an item plays. A zero or negative length would let a chain of
 * items end and start again without the clock moving; one millisecond keeps
 * every cycle of items advancing the clock.
 */
export const MIN_ITEM_MS = 1;

/** The help text, one rule a line, in the words the panel shows; the image line states playsAsImage. */
export const ASSUMPTIONS: readonly string[] = [
  'The simulator plays the playlist as it stands in the editor; it never changes it.',
  'It starts at the item that play_start names (by id, else by the base name of a file); when play_start names no item it says why and does not start.',
  'Entering an item sets its clock to 0 and sends on_start_send when present.',
  `An image ends after timeout seconds (${DEFAULT_IMAGE_TIMEOUT_S} when absent); an item of any type other than "${VIDEO_TYPE}" plays like an image.`,
  `A video ends after its length, read from the file where possible; an unknown length counts as ${DEFAULT_VIDEO_MS / 1000} s unless you type another.`,
  'A reverse-paired video (one with a reversed_file) plays its file, and its time triggers are ignored.',
  'Each time trigger of a video sends its byte when the clock reaches elapsed_ms; several at the same moment go out in list order, and one at exactly the end still goes out.',
  'When an item ends, on_end_send is sent, then its next follows; without a next (absent, empty or naming no item) the item plays again from its start.',
  'A byte received while an item plays: the first of its serial triggers with that receive byte whose jump_to names an item stops the item (sending on_end_send) and starts that item. A byte no trigger takes is logged as ignored.',
  `Every item plays for at least ${MIN_ITEM_MS} ms, so a timeout of 0 never holds the clock still.`,
];
