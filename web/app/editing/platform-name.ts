// Which platform's key names the editor shows and answers to.

/** 'mac' on Apple systems, where ⌘ stands for Ctrl; 'windows' everywhere else. */
export function platformName(): string {
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent) ? 'mac' : 'windows';
}
