/*
 * Produces the JavaScript the host runs in pages: the bridge installed before the page's scripts,
 * and one-line calls that hand a host event to that bridge. Both embed the per-run key as a JSON
 * string literal. The bridge posts the key with every invoke and ignores any event call whose key
 * differs.
 */
#include "app/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace nodera {
namespace {

// invoke posts key, command and args to the nodera message handler and parses the reply text as
// JSON. Listeners are kept per event name in Sets and called from a snapshot, so one that
// unsubscribes or throws does not stop the rest. Both globals are non-writable and
// non-configurable, so page code cannot replace them.
constexpr std::string_view kTemplate = R"JS((() => {
  'use strict';
  const key = __KEY__;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nodera;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  const invoke = (command, args) => {
    let pending;
    try {
      pending = post({ key, command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    // Errors travel as plain strings, as the host wrote them.
    return pending.then((text) => JSON.parse(text), (error) => {
      throw typeof error === 'string' ? error : String(error && error.message ? error.message : error);
    });
  };
  const listen = (event, callback) => {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    const entry = (payload) => callback({ event: name, payload });
    set.add(entry);
    return () => set.delete(entry);
  };
  Object.defineProperty(window, '__NODERA_HOST_EVENT__', {
    value: (k, name, payload) => {
      if (k !== key) return;
      const set = listeners.get(name);
      if (!set) return;
      for (const entry of [...set]) {
        try { entry(payload); } catch (error) { setTimeout(() => { throw error; }); }
      }
    },
    writable: false, configurable: false, enumerable: false,
  });
  Object.defineProperty(window, '__NODERA_HOST__', {
    value: Object.freeze({ invoke, listen }),
    writable: false, configurable: false, enumerable: false,
  });
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = (message) => { invoke('dialog.message', { message: text(message) }).catch(() => {}); };
  window.confirm = (message) => invoke('dialog.confirm', { message: text(message) }).then((ok) => ok === true, () => false);
})();
)JS";

std::string jsonString(std::string_view s) { return nlohmann::json(std::string(s)).dump(-1, ' ', true); }

}  // namespace

std::string bridgePageScript(std::string_view runKey) {
  std::string script(kTemplate);
  const std::string placeholder = "__KEY__";
  // Only the first placeholder is replaced, and the template holds exactly one.
  script.replace(script.find(placeholder), placeholder.size(), jsonString(runKey));
  return script;
}

// payloadJson is inserted unescaped, so it must already be JSON text; the leading existence test
// makes the call do nothing on a page without the bridge.
std::string eventDeliveryScript(std::string_view runKey, std::string_view event, std::string_view payloadJson) {
  return "window.__NODERA_HOST_EVENT__ && window.__NODERA_HOST_EVENT__(" + jsonString(runKey) + ", " + jsonString(event) +
         ", " + std::string(payloadJson) + ");";
}

}  // namespace nodera
