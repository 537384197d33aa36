import type { MessageBoxRequest } from './protocol';

interface ButtonSpec {
  label: string;
  answer: string;
}

// The labels shown and the answers given, in the order the host's native boxes use.
export function messageBoxButtons(request: MessageBoxRequest): { buttons: ButtonSpec[]; dismissAnswer: string } {
  const buttons = request.buttons ?? 'Ok';
  if (buttons === 'Ok') return { buttons: [{ label: 'OK', answer: 'Ok' }], dismissAnswer: 'Ok' };
  if (buttons === 'OkCancel') {
    return {
      buttons: [
        { label: 'OK', answer: 'Ok' },
        { label: 'Cancel', answer: 'Cancel' },
      ],
      dismissAnswer: 'Cancel',
    };
  }
  return {
    buttons: [buttons.yes, buttons.no, buttons.cancel].flatMap((label) => (label === undefined ? [] : [{ label, answer: label }])),
    dismissAnswer: buttons.cancel,
  };
}

// The browser host has no native message box, so it draws one over the page: a modal
// alert dialog whose buttons carry the exact labels and which answers like the native one.
export function showInPageMessageBox(doc: Document, request: MessageBoxRequest): Promise<string> {
  const { buttons, dismissAnswer } = messageBoxButtons(request);
  return new Promise((resolve) => {
    const backdrop = doc.createElement('div');
    backdrop.className = 'host-message-box';
    const dialog = doc.createElement('div');
    dialog.className = `host-message-box__dialog host-message-box__dialog--${request.kind ?? 'info'}`;
    dialog.setAttribute('role', 'alertdialog');
    dialog.setAttribute('aria-modal', 'true');
    const id = `host-message-box-${Math.random().toString(36).slice(2)}`;

    const title = doc.createElement('h2');
    title.className = 'host-message-box__title';
    title.id = `${id}-title`;
    title.textContent = request.title ?? '';
    dialog.setAttribute('aria-labelledby', title.id);

    const text = doc.createElement('p');
    text.className = 'host-message-box__text';
    text.id = `${id}-text`;
    text.textContent = request.text;
    dialog.setAttribute('aria-describedby', text.id);

    const row = doc.createElement('div');
    row.className = 'host-message-box__buttons';
    const finish = (answer: string) => {
      doc.removeEventListener('keydown', onKey, true);
      backdrop.remove();
      resolve(answer);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      finish(dismissAnswer);
    };
    const elements = buttons.map(({ label, answer }) => {
      const button = doc.createElement('button');
      button.type = 'button';
      button.className = 'host-message-box__button';
      button.textContent = label;
      button.addEventListener('click', () => finish(answer));
      row.append(button);
      return button;
    });

    if (request.title) dialog.append(title);
    dialog.append(text, row);
    backdrop.append(dialog);
    doc.body.append(backdrop);
    doc.addEventListener('keydown', onKey, true);
    elements[0]?.focus();
  });
}
