// The save and open dialogs. GTK's glob patterns match letter case exactly, so each extension is
// spelled as a pattern that matches it in any case (MAP.XMIND shows beside map.xmind).
#include "core/file_name.hpp"
#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {
namespace {

// Picks the dialog's transient parent: dynamic_cast yields nullptr for a null parent or for a
// Window that is not a GtkHostWindow, and the dialog then opens without a parent window.
GtkWindow* parentOf(Window* parent) {
  auto* host = dynamic_cast<GtkHostWindow*>(parent);
  return host ? host->gtkWindow() : nullptr;
}

// Builds one named GTK filter with one anyCasePattern pattern per extension; the result goes
// straight to gtk_file_chooser_add_filter.
GtkFileFilter* makeFilter(const FileFilter& filter) {
  GtkFileFilter* gtkFilter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
  for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(gtkFilter, anyCasePattern(extension).c_str());
  return gtkFilter;
}

// Heap-held state for one open dialog: the caller's callback, and whether it is a save, which
// picks the prefix of the error text.
struct PendingChoice {
  std::function<void(FileChoice)> done;
  bool saving;
};

void runChooser(GtkWidget* dialog, std::function<void(FileChoice)> done, bool saving) {
  auto* pending = new PendingChoice{std::move(done), saving};
  // The response handler owns `pending`: it builds the FileChoice, destroys the dialog, calls
  // `done` and then deletes `pending`.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     auto* p = static_cast<PendingChoice*>(data);
                     FileChoice choice;
                     if (response != GTK_RESPONSE_ACCEPT) {
                       choice.cancelled = true;
                     } else {
                       GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(d));
                       // Any response other than accept counts as a cancel. A chosen file with no
                       // local path, which the save dialog allows because it is not local-only,
                       // becomes an error instead of a path.
                       char* path = file ? g_file_get_path(file) : nullptr;
                       if (path) choice.path = path;
                       else choice.error = std::string(p->saving ? "save path: " : "open path: ") + "the chosen location has no local path";
                       g_free(path);
                       if (file) g_object_unref(file);
                     }
                     // The dialog is destroyed before `done` runs, so the callback runs with the
                     // dialog already off screen.
                     gtk_widget_destroy(GTK_WIDGET(d));
                     p->done(std::move(choice));
                     delete p;
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace

void GtkDialogs::chooseSaveLocation(Window* parent, const std::string& proposedName, std::optional<FileFilter> filter,
                                    std::function<void(FileChoice)> done) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("保存文件", parentOf(parent), GTK_FILE_CHOOSER_ACTION_SAVE, "取消", GTK_RESPONSE_CANCEL, "保存",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // GTK itself asks before an existing file is replaced.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  // Non-local locations may be browsed and chosen; runChooser turns such a choice into an error.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), FALSE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposedName.c_str());
  if (filter) gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), makeFilter(*filter));
  runChooser(dialog, std::move(done), true);
}

void GtkDialogs::chooseOpenFile(Window* parent, const std::string& title, const FileFilter& filter, std::function<void(FileChoice)> done) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parentOf(parent), GTK_FILE_CHOOSER_ACTION_OPEN, "取消", GTK_RESPONSE_CANCEL, "打开",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Unlike the save dialog, the open dialog always carries its one filter.
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), makeFilter(filter));
  runChooser(dialog, std::move(done), false);
}

}  // namespace nodera::platform::gtk
