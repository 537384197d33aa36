import { useEffect, useState } from 'react';
import { host } from '../host';

// A placeholder root until the start screen lands: it shows that the channel to the host
// works both ways.
export function App() {
  const [version, setVersion] = useState<string>('');
  const [picked, setPicked] = useState<string>('');

  useEffect(() => {
    host().setTitle('Brivo Rezevi').catch(() => {});
    host()
      .version()
      .then(setVersion, () => setVersion('unknown'));
  }, []);

  const choose = async () => {
    const path = await host()
      .invoke<string | null>('pick_play_root_folder')
      .catch(() => null);
    setPicked(path ?? '');
  };

  return (
    <main className="app-root">
      <img className="app-root__logo" src="./logo.svg" alt="" width={64} height={64} />
      <h1 className="app-root__title">Brivo Rezevi</h1>
      <p className="app-root__version">Version {version}</p>
      <button type="button" className="app-root__choose" onClick={() => void choose()}>
        Choose play-root folder…
      </button>
      {picked && <p className="app-root__picked">{picked}</p>}
    </main>
  );
}
