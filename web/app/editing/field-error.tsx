// The line under a panel field that says why a value was refused.

/** The refusal of a field, announced as it appears; nothing when there is none. */
export function FieldError({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p class="style-control-error" role="alert">
      {message}
    </p>
  );
}
