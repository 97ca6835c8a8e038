// Public surface of the library: the home screen that lists this machine's documents and the
// built-in examples, organises them into groups and pins, and opens, copies, renames and deletes
// them. The app uses every other folder and nothing imports the app: no folder outside `web/app/`
// may import from here.

export { LibraryScreen } from './library-screen';
