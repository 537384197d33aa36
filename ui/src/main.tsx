import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { host } from './host';
import './host/inPageMessageBox.css';
import './theme/theme.css';
import './app/app.css';
import './editor/editor.css';
import './canvas/canvas.css';

// Scripts and end-to-end tests reach the host the way the UI does.
(window as Window & { brivoHost?: unknown }).brivoHost = host();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App host={host()} />
  </StrictMode>,
);
