// Native message boxes that replace the page's alert and confirm.
#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {
namespace {

GtkWindow* parentOf(Window* parent) {
  auto* host = dynamic_cast<GtkHostWindow*>(parent);
  return host ? host->gtkWindow() : nullptr;
}

struct Pending {
  std::function<void(int response)> done;
};

void showDialog(Window* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text,
                std::function<void(int)> done) {
  GtkWidget* dialog = gtk_message_dialog_new(parentOf(parent), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             buttons, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "青藤思维图");
  auto* pending = new Pending{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     gtk_widget_destroy(GTK_WIDGET(d));
                     p->done(response);
                     delete p;
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace

void GtkDialogs::message(Window* parent, const std::string& text, std::function<void()> done) {
  showDialog(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text, [done = std::move(done)](int) { done(); });
}

void GtkDialogs::confirm(Window* parent, const std::string& text, std::function<void(bool ok)> done) {
  // Closing the dialog (GTK_RESPONSE_DELETE_EVENT) counts as cancel.
  showDialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text,
             [done = std::move(done)](int response) { done(response == GTK_RESPONSE_OK); });
}

}  // namespace nodera::platform::gtk
