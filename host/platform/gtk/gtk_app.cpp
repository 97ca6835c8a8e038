// The application on GTK 3 + WebKitGTK: one web context (one data directory, so storage, locks and
// broadcast channels are shared by all windows), the custom scheme serving the front end, the page
// bridge, navigation policy and automation for the real-window tests.
#include <algorithm>
#include <cstring>

#include "platform/gtk/gtk_internal.hpp"

namespace nodera::platform::gtk {

// Owns the one web context and every host window: windows_ keeps them in creation order, and
// forget removes them, ending the main loop when the last one goes. start must succeed before any
// window is created, because createWindow gives context_ to each web view and the scheme handler
// is registered on it.
class GtkApp final : public App {
 public:
  explicit GtkApp(AppOptions options) : options_(std::move(options)) {}
  // context_ is null when start failed before creating it, so the destructor releases it only when
  // it exists.
  ~GtkApp() override {
    if (context_) g_object_unref(context_);
  }

  bool start(std::string& error);
  int run() override;
  void exit(int code) override;
  void postToMain(std::function<void()> task) override;
  void postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  Window* createWindow(const WindowConfig& config, WindowEvents events, std::string& error) override;
  Window* findWindow(const std::string& label) override;
  std::vector<Window*> windows() override;
  // Read from the default display on each call, so the answer reflects the monitors connected now.
  std::optional<std::vector<MonitorArea>> monitors() override { return readMonitors(gdk_display_get_default()); }
  bool windowPositionsUsable() override { return positionsUsable(gdk_display_get_default()); }
  Dialogs& dialogs() override { return dialogs_; }
  Shell& shell() override { return shell_; }

  // Reached from host windows through forgetWindow, since GtkApp is known only inside this file.
  void forget(GtkHostWindow* window);

 private:
  // GLib passes the app, or for script messages the window, as the last `gpointer`, as registered
  // when the signal was connected.
  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
  // Answering null refuses every web view a page asks to create.
  static GtkWidget* onCreateWebView(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer window);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, gpointer self);

  bool isAppUri(const char* uri) const { return uri && std::strncmp(uri, options_.origin.c_str(), options_.origin.size()) == 0; }

  AppOptions options_;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::unique_ptr<GtkHostWindow>> windows_;
  GtkDialogs dialogs_;
  GtkShell shell_;
  // Kept so that forget, which calls exit(exitCode_), does not replace a code set by an earlier
  // exit; run returns it.
  int exitCode_ = 0;
  // Set once the first automation browsing context has been given the main window's existing view.
  bool automationViewHandedOut_ = false;
};

void forgetWindow(GtkApp& app, GtkHostWindow* window) { app.forget(window); }

bool GtkApp::start(std::string& error) {
  // Web storage lives under the profile folder, while cache data goes under the user cache folder
  // by application id.
  const std::string data = profileFolder(options_.applicationId) + "/webview";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + options_.applicationId;
  // Only the per-origin share is raised: a total limit would let the web view evict whole origins,
  // and the library is one origin.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), "origin-storage-ratio",
      options_.originStorageRatio, nullptr);
  // The context keeps its own reference to the manager, so the local one is dropped at once.
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  if (!context_) {
    error = "could not create the web view context";
    return false;
  }
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // The scheme is secure (crypto, storage) and CORS-enabled (module scripts, fetch, workers); it is
  // deliberately not registered as local, which would break blob workers and broadcast channels.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  // `this` is the user data with no destroy notify, so the app must outlive the context, which its
  // destructor ensures by releasing the context.
  webkit_web_context_register_uri_scheme(context_, "app", &GtkApp::onSchemeRequest, this, nullptr);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkApp::onAutomationStarted), this);
  }
  return true;
}

int GtkApp::run() {
  // Queued rather than called, so onReady runs once gtk_main is dispatching events.
  if (options_.onReady) postToMain(options_.onReady);
  gtk_main();
  return exitCode_;
}

void GtkApp::exit(int code) {
  exitCode_ = code;
  gtk_main_quit();
}

namespace {

// Runs the task once; returning G_SOURCE_REMOVE ends the source, after which GLib calls dropTask
// to delete the heap copy. dropTask also frees a task whose source is removed before it runs.
gboolean runTaskOnce(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void dropTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void GtkApp::postToMain(std::function<void()> task) {
  // The task is moved to the heap because GLib carries only a pointer to it.
  g_idle_add_full(G_PRIORITY_DEFAULT, &runTaskOnce, new std::function<void()>(std::move(task)), &dropTask);
}

void GtkApp::postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), &runTaskOnce, new std::function<void()>(std::move(task)),
                     &dropTask);
}

Window* GtkApp::createWindow(const WindowConfig& config, WindowEvents events, std::string& error) {
  // Labels are unique among live windows; the search is linear over windows_.
  if (findWindow(config.label)) {
    error = "a window labelled `" + config.label + "` already exists";
    return nullptr;
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge script is injected only into top frames whose URL starts with the origin.
  const std::string pattern = options_.origin + "*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(options_.pageScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The handler name must match the signal detail `::nodera` connected below.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "nodera", nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                            "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  // The view holds the content manager through its property, so this reference is no longer
  // needed.
  g_object_unref(content);
  if (!view) {
    error = "could not create the web view";
    return nullptr;
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, options_.developerTools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (g_getenv("NODERA_PAGE_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  // The host window is built before the signals are connected, so the script-message handler
  // receives the window while policy and creation handlers receive the app.
  auto window = std::make_unique<GtkHostWindow>(*this, config, std::move(events), view);
  auto* raw = window.get();
  g_signal_connect(content, "script-message-with-reply-received::nodera", G_CALLBACK(&GtkApp::onScriptMessage), raw);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkApp::onDecidePolicy), this);
  g_signal_connect(view, "create", G_CALLBACK(&GtkApp::onCreateWebView), this);
  windows_.push_back(std::move(window));
  // The load starts only after the window is in windows_, so callbacks during loading can find it.
  webkit_web_view_load_uri(view, (options_.origin + config.page).c_str());
  return raw;
}

Window* GtkApp::findWindow(const std::string& label) {
  for (auto& w : windows_) {
    if (w->label() == label) return w.get();
  }
  return nullptr;
}

std::vector<Window*> GtkApp::windows() {
  std::vector<Window*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

void GtkApp::forget(GtkHostWindow* window) {
  // Matched by pointer; an unknown or already forgotten window is ignored.
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  // Moved out before the erase: the window is destroyed at the end of this function, after it has
  // left windows_ and after exit may have been called.
  auto owned = std::move(*it);
  windows_.erase(it);
  // The process ends when its last window is gone.
  if (windows_.empty()) exit(exitCode_);
}

void GtkApp::onSchemeRequest(WebKitURISchemeRequest* request, gpointer selfPtr) {
  auto* self = static_cast<GtkApp*>(selfPtr);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A request for another origin fails as not found and never reaches serveAsset.
  if (!self->isAppUri(uri)) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown application origin");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // serveAsset may answer later, so the request is kept alive until the callback finishes and
  // releases it.
  g_object_ref(request);
  // Path and query after the origin, with its leading slash.
  const std::string target(uri + self->options_.origin.size() - 1);
  self->options_.serveAsset(target, [request](ServedAsset asset) {
    // g_bytes_new copies the data, so the response does not depend on `asset` after the callback
    // returns.
    GBytes* bytes = g_bytes_new(asset.bytes.data(), asset.bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset.bytes.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset.contentType.c_str());
    // Setting the headers replaces the content type, so it goes among them as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset.contentType.c_str());
    for (const auto& [name, value] : asset.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    // The finished response holds what it needs; the callback's own references are dropped here.
    g_object_unref(stream);
    g_bytes_unref(bytes);
    g_object_unref(request);
  });
}

gboolean GtkApp::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer selfPtr) {
  auto* self = static_cast<GtkApp*>(selfPtr);
  // New-window actions are always refused, as are created web views, so a page never opens another
  // window.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Navigation outside the origin is refused; other decision types return FALSE and get WebKit's
  // default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!self->isAppUri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean GtkApp::onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer windowPtr) {
  auto* window = static_cast<GtkHostWindow*>(windowPtr);
  auto& app = window->app();
  // The reply may be given later by onPageMessage, so a reference is taken here and released
  // inside answer.
  webkit_script_message_reply_ref(reply);
  // The answer is built in the JavaScript context of the request it answers.
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // Each branch ends by releasing the reply and the context taken above.
  auto answer = [reply, context](CommandResult result) {
    if (auto* error = std::get_if<CommandError>(&result)) {
      webkit_script_message_reply_return_error_message(reply, error->message.c_str());
    } else {
      const auto text = std::get<nlohmann::ordered_json>(result).dump(-1, ' ', true);
      // Sent as JSON text and parsed by the page: the value conversion of the reply does not keep
      // the order of object keys, which some answers promise.
      JSCValue* out = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, out);
      g_object_unref(out);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  // The window's current page is checked, so a window that has left the origin gets only an error.
  if (!app.isAppUri(webkit_web_view_get_uri(window->webView()))) {
    answer(CommandError{"bridge: request from a page outside the application"});
    return TRUE;
  }
  // A null result becomes a JSON null; text that fails to parse becomes a discarded value, passed
  // on as it is.
  char* json = jsc_value_to_json(value, 0);
  nlohmann::json message = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
  g_free(json);
  app.options_.onPageMessage(*window, message, std::move(answer));
  // TRUE tells WebKit that the reply is handled here, now or later.
  return TRUE;
}

void GtkApp::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  // Gives the automation driver the application's name and version.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "nodera");
  webkit_application_info_set_version(info, NODERA_VERSION_MAJOR, NODERA_VERSION_MINOR, NODERA_VERSION_PATCH);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkApp::onAutomationCreateWebView), self);
}

// The driver's first browsing context is the main window's page; each later one (its New Window
// command) is another document window, opened as a later launch would open it.
WebKitWebView* GtkApp::onAutomationCreateWebView(WebKitAutomationSession*, gpointer selfPtr) {
  auto* self = static_cast<GtkApp*>(selfPtr);
  // The first request receives the oldest window's view, the main window.
  if (!self->automationViewHandedOut_ && !self->windows_.empty()) {
    self->automationViewHandedOut_ = true;
    return self->windows_.front()->webView();
  }
  // Later requests depend on the hook; no hook or a null window refuses the browsing context.
  if (!self->options_.onAutomationWindowRequest) return nullptr;
  auto* window = static_cast<GtkHostWindow*>(self->options_.onAutomationWindowRequest());
  return window ? window->webView() : nullptr;
}

}  // namespace nodera::platform::gtk

namespace nodera::platform {

std::unique_ptr<App> createApp(AppOptions options, int& argc, char**& argv, std::string& error) {
  // Fails when GTK cannot open a display, leaving the reason in `error`.
  if (!gtk_init_check(&argc, &argv)) {
    error = "no display is available";
    return nullptr;
  }
  auto app = std::make_unique<gtk::GtkApp>(std::move(options));
  // A failed start destroys the app here; its destructor releases the context only if one was
  // created.
  if (!app->start(error)) return nullptr;
  return app;
}

}  // namespace nodera::platform
