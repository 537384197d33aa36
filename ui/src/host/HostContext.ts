import { createContext, useContext } from 'react';

import type { Host } from './host';

// The one host connection, given to every component below the root; tests provide a fake.
export const HostContext = createContext<Host | null>(null);

export function useHost(): Host {
  const host = useContext(HostContext);
  if (host === null) throw new Error('useHost needs a HostContext provider');
  return host;
}
