import { useEffect, useState } from 'preact/hooks';
import { SETTINGS_SECTIONS, closeWindow, emitToWindows, hostAvailable, listen, type SettingsSection } from '../host/index';
import { settingsSectionFrom } from './route';
import { StorageSettings } from './storage-settings';
import { applyUiPrefs, loadUiPrefs, saveUiPrefs, type UiPrefs } from './ui-prefs';

const SECTION_TITLES: Record<SettingsSection, { zh: string; en: string }> = {
  general: { zh: '通用', en: 'General' },
  shortcuts: { zh: '快捷键', en: 'Shortcuts' },
  account: { zh: '账户', en: 'Account' },
  storage: { zh: '存储', en: 'Storage' },
  updates: { zh: '更新', en: 'Updates' },
};

type Choice<K extends keyof UiPrefs> = { value: UiPrefs[K]; zh: string; en: string };
const THEMES: readonly Choice<'theme'>[] = [
  { value: 'system', zh: '跟随系统', en: 'System' },
  { value: 'light', zh: '浅色', en: 'Light' },
  { value: 'dark', zh: '深色', en: 'Dark' },
];
const MOTIONS: readonly Choice<'motion'>[] = [
  { value: 'system', zh: '跟随系统', en: 'System' },
  { value: 'reduced', zh: '减少动画', en: 'Reduced' },
  { value: 'full', zh: '完整动画', en: 'Full' },
];
const LANGUAGES: readonly Choice<'language'>[] = [
  { value: 'zh-CN', zh: '简体中文', en: '简体中文' },
  { value: 'en', zh: 'English', en: 'English' },
];

function isTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
}

function ChoiceGroup<K extends keyof UiPrefs>(props: {
  name: K;
  label: string;
  choices: readonly Choice<K>[];
  prefs: UiPrefs;
  english: boolean;
  onChange: (next: UiPrefs) => void;
}) {
  return (
    <fieldset class="settings-choice">
      <legend>{props.label}</legend>
      {props.choices.map((choice) => (
        <label key={choice.value}>
          <input
            type="radio"
            name={props.name}
            checked={props.prefs[props.name] === choice.value}
            onChange={() => props.onChange({ ...props.prefs, [props.name]: choice.value })}
          />
          <span>{props.english ? choice.en : choice.zh}</span>
        </label>
      ))}
    </fieldset>
  );
}

/** The settings window's page, opened on a section; changed preferences apply at once and reach the other windows. */
export function SettingsPage({ initialSection }: { initialSection: SettingsSection }) {
  const [section, setSection] = useState(initialSection);
  const [prefs, setPrefs] = useState(loadUiPrefs);
  const english = prefs.language === 'en';

  useEffect(() => {
    document.title = english ? 'Settings' : '偏好设置';
  }, [english]);

  useEffect(() => listen<string>('nodera://settings-section', (name) => setSection(settingsSectionFrom(name))), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const closeByEscape = event.key === 'Escape' && !isTextField(event.target);
      const closeByCtrlW = event.ctrlKey && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'w';
      if (!closeByEscape && !closeByCtrlW) return;
      event.preventDefault();
      void closeWindow();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const update = (next: UiPrefs) => {
    setPrefs(next);
    saveUiPrefs(next);
    applyUiPrefs(next);
    if (hostAvailable()) void emitToWindows('nodera://prefs-updated', null).catch(() => undefined);
  };

  return (
    <div class="settings-page" data-section={section}>
      <nav class="settings-nav" aria-label={english ? 'Sections' : '分区'}>
        {SETTINGS_SECTIONS.map((name) => (
          <button
            key={name}
            type="button"
            class="settings-nav-item"
            aria-current={name === section ? 'page' : undefined}
            onClick={() => setSection(name)}
          >
            {english ? SECTION_TITLES[name].en : SECTION_TITLES[name].zh}
          </button>
        ))}
      </nav>
      <section class="settings-section" aria-labelledby="settings-heading">
        <h1 id="settings-heading">{english ? SECTION_TITLES[section].en : SECTION_TITLES[section].zh}</h1>
        {section === 'general' && (
          <div class="settings-general">
            <ChoiceGroup name="theme" label={english ? 'Theme' : '主题'} choices={THEMES} prefs={prefs} english={english} onChange={update} />
            <ChoiceGroup name="motion" label={english ? 'Motion' : '动画'} choices={MOTIONS} prefs={prefs} english={english} onChange={update} />
            <ChoiceGroup name="language" label={english ? 'Language' : '语言'} choices={LANGUAGES} prefs={prefs} english={english} onChange={update} />
          </div>
        )}
        {section === 'storage' && <StorageSettings />}
      </section>
    </div>
  );
}
