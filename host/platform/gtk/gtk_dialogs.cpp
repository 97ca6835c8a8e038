// Native message boxes that replace the page's alert and confirm.
#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {
namespace {

constexpr const char* kTitle = "青藤思维图";

GtkWindow* parentOf(Window* parent) {
  auto* host = dynamic_cast<GtkHostWindow*>(parent);
  return host ? host->gtkWindow() : nullptr;
}

struct Pending {
  std::function<void(int response)> done;
};

GtkWidget* newDialog(Window* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text) {
  return gtk_message_dialog_new(parentOf(parent), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                buttons, "%s", text.c_str());
}

// Shows the dialog without waiting for it; `done` receives the response once it is answered.
void showDialog(GtkWidget* dialog, const char* title, std::function<void(int)> done) {
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  // The closure owns the pending answer, so a dialog destroyed with its parent frees it unanswered.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
        auto answer = std::move(static_cast<Pending*>(data)->done);
        gtk_widget_destroy(GTK_WIDGET(d));
        if (answer) answer(response);
      }),
      new Pending{std::move(done)}, +[](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

}  // namespace

void GtkDialogs::message(Window* parent, const std::string& text, std::function<void()> done) {
  showDialog(newDialog(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text), kTitle, [done = std::move(done)](int) { done(); });
}

void GtkDialogs::confirm(Window* parent, const std::string& text, std::function<void(bool ok)> done) {
  // Closing the dialog (GTK_RESPONSE_DELETE_EVENT) counts as cancel.
  showDialog(newDialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text), kTitle,
             [done = std::move(done)](int response) { done(response == GTK_RESPONSE_OK); });
}

}  // namespace nodera::platform::gtk

namespace nodera::platform::gtk {

void GtkDialogs::choose(Window* parent, const ChoiceDialog& choice, std::function<void(int button)> done) {
  GtkWidget* dialog = newDialog(parent, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, choice.text);
  for (int i = 0; i < static_cast<int>(choice.buttons.size()); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), choice.buttons[static_cast<std::size_t>(i)].c_str(), i);
  }
  // Escape and the window's close answer GTK_RESPONSE_DELETE_EVENT, which is no choice.
  showDialog(dialog, choice.title.c_str(), [done = std::move(done)](int response) { done(response >= 0 ? response : -1); });
}

}  // namespace nodera::platform::gtk
