// Public surface of the application shell for code outside `web/` (benchmarks): the screens that
// are measured on their own. No folder of `web/` imports the app.

export { LibraryScreen } from './library/index';
export { ImportCentre, ImportIntake } from './import/index';
