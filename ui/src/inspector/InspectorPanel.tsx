import { selectedItem } from '../editor/derived';
import { useEditor } from '../editor/useEditor';

// The right panel: every field of the selected item.
export function InspectorPanel() {
  const item = useEditor(selectedItem);
  return <div className="inspector-panel" data-selected={item?.id} />;
}
