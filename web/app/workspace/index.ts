// Public surface of the document workspace: the screen that opens the document named in the address
// and shows it. The app uses every other folder and nothing imports the app: no folder outside
// `web/app/` may import from here.

export { WorkspaceScreen } from './workspace-screen';
