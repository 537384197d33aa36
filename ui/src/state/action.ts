import type { ReadableStore } from './store';
import { useStoreSlice } from './useStoreSlice';

/**
 * One thing the author can ask for, as every control that offers it shows it: a menu
 * entry, a button or a key all read the same record, so they agree on when it can be
 * chosen. The rules read the state of the store the action works on.
 */
export interface Action<S> {
  readonly label: string;
  readonly run: () => void;
  /** Whether it can be chosen now; always, when absent. */
  readonly enabled?: (state: S) => boolean;
  /** Only for an action that turns something on or off: whether it is on now. */
  readonly checked?: (state: S) => boolean;
}

export interface ActionStatus {
  readonly enabled: boolean;
  /** Undefined for an action that is no toggle. */
  readonly checked: boolean | undefined;
}

export function actionStatus<S>(action: Action<S>, state: S): ActionStatus {
  return { enabled: action.enabled?.(state) ?? true, checked: action.checked?.(state) };
}

const sameStatus = (a: ActionStatus, b: ActionStatus) => a.enabled === b.enabled && a.checked === b.checked;

/** The action's status now; the control redraws only when the status changes. */
export function useActionStatus<S>(store: ReadableStore<S>, action: Action<S>): ActionStatus {
  return useStoreSlice(store, (state) => actionStatus(action, state), sameStatus);
}
