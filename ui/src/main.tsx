import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import './app/app.css';
import './canvas/canvas.css';
import { HostContext, connectHost } from './host';
import './host/inPageMessageBox.css';
import './inspector/inspector.css';
import './library/library.css';
import './names/names.css';
import './shell/shell.css';
import './simulator/simulator.css';
import './theme/theme.css';

const host = connectHost();

// Scripts and end-to-end tests reach the host the way the UI does.
(window as Window & { brivoHost?: unknown }).brivoHost = host;

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <HostContext.Provider value={host}>
      <App />
    </HostContext.Provider>
  </StrictMode>,
);
