// The desktop host's native boxes answer by the same table (testdata/shared_cases at the top
// of the repository), which the back end's tests read too.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { messageBoxButtons } from './inPageMessageBox';
import type { MessageBoxButtons } from './protocol';

interface AnswerCase {
  buttons: MessageBoxButtons;
  pressed: 'yes' | 'no' | 'cancel' | 'dismissed';
  answer: string;
}

const cases = JSON.parse(
  readFileSync(new URL('../../../testdata/shared_cases/message_box_answers.json', import.meta.url), 'utf8'),
) as AnswerCase[];

describe('the in-page message box answers as the native one', () => {
  it.each(cases.map((c) => [JSON.stringify(c.buttons), c.pressed, c] as const))('%s, %s', (_, pressed, c) => {
    const { buttons, dismissAnswer } = messageBoxButtons({ text: 't', buttons: c.buttons });
    // The buttons stand in the roles yes, no, cancel, leaving out those a kind of box lacks.
    const custom = c.buttons;
    const roles =
      custom === 'Ok' ? ['yes'] : custom === 'OkCancel' ? ['yes', 'cancel'] : (['yes', 'no', 'cancel'] as const).filter((role) => custom[role] !== undefined);
    const answer = pressed === 'dismissed' ? dismissAnswer : buttons[roles.indexOf(pressed)]?.answer;
    expect(answer).toBe(c.answer);
  });
});
