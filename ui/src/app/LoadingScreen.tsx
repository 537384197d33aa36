export function LoadingScreen() {
  return (
    <div className="loading-screen">
      <div className="spinner" aria-hidden="true" />
      <div className="loading-screen__text">Loading playlist…</div>
    </div>
  );
}
