// The long day title inside a heading: a row too narrow for it cuts the weekday, never the date and its year.
import { Show, type Component } from "solid-js";
import { dayTitleParts } from "./day-title";

/** The spans of `date`'s long title; the heading around it lays them out as a flex row. */
export const LongDayTitle: Component<{ date: Date; testId: string }> = (props) => {
  const parts = () => dayTitleParts(props.date);
  const weekday = () => (
    <span class="min-w-0 overflow-hidden text-ellipsis whitespace-pre" data-testid={props.testId}>
      {parts().weekday}
    </span>
  );
  const date = () => <span class="shrink-0 whitespace-pre">{parts().date}</span>;
  return (
    <Show when={parts().weekdayFirst} fallback={<>{date()}{weekday()}</>}>
      {weekday()}
      {date()}
    </Show>
  );
};
