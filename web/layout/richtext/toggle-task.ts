// Ticking a task item in a note's source text.

const LIST_MARKER = /^(?:[-*+]|\d{1,9}[.)])[ \t]+\[[ xX]\](?:[ \t]+.*|[ \t]*)$/s;

/** Position of the box character of a task line ("x" or " " inside "[ ]"), or -1. */
function taskBoxAt(line: string): number {
  let i = 0;
  // Quote markers: up to three spaces, ">", an optional space; as many as there are.
  for (;;) {
    let j = i;
    while (j < i + 3 && line[j] === ' ') j++;
    if (line[j] !== '>') break;
    i = j + 1;
    if (line[i] === ' ') i++;
  }
  while (line[i] === ' ' || line[i] === '\t') i++;
  if (!LIST_MARKER.test(line.slice(i))) return -1;
  return line.indexOf('[', i) + 1;
}

/** Flips the task box on line `lineIndex`; any other line, or a bad index, leaves the text unchanged. */
export function toggleTaskAt(text: string, lineIndex: number | undefined | null): string {
  if (lineIndex === undefined || lineIndex === null || !Number.isInteger(lineIndex) || lineIndex < 0) return text;
  // Lines keep their own endings (LF, CR or CR-LF) so that everything else stays as it was.
  const lines = text.match(/[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+$/g) ?? [];
  const line = lines[lineIndex];
  if (line === undefined) return text;
  const box = taskBoxAt(line.replace(/[\r\n]+$/, ''));
  if (box < 0) return text;
  lines[lineIndex] = line.slice(0, box) + (line[box] === ' ' ? 'x' : ' ') + line.slice(box + 1);
  return lines.join('');
}
