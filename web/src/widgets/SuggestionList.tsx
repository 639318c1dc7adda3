export interface SuggestionSection {
  key: string;
  title: string;
  items: string[];
}

/**
 * The drop-down of a text field that offers values to pick: section titles only where there is more than
 * one section. A press picks without taking the focus from the field.
 */
export function SuggestionList({
  sections,
  current,
  onPick,
}: {
  sections: SuggestionSection[];
  current: string;
  onPick: (item: string) => void;
}) {
  if (sections.length === 0) return null;
  return (
    <div className="model-suggestions glass-pane floating-list" role="listbox">
      {sections.map((section) => (
        <div key={section.key}>
          {sections.length > 1 && <div className="model-suggestions__heading ty-micro">{section.title}</div>}
          {section.items.map((item) => (
            <div
              key={item}
              role="option"
              aria-selected={item === current}
              tabIndex={-1}
              className="model-suggestions__item ty-small"
              onMouseDown={(event) => {
                event.preventDefault();
                onPick(item);
              }}
            >
              {item}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
