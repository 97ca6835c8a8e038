// The import flow of a window: the intake queue, its dialog, the picker and the window's file drop.

export { ImportCentre, IMPORT_ACCEPT, pickImportFile } from './import-centre';
export { ImportIntake } from './import-intake';
export type { IntakeState } from './import-intake';
