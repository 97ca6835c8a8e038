/*
 * Builds the two request handlers behind AssetServer. One answers each target from the asset table
 * compiled into the executable. The other, in development builds only, fetches the target from a
 * local dev server with libsoup. Both fill one platform::ServedAsset and pass it to the respond
 * callback once: the embedded handler does so before it returns, and the proxy does so later from
 * libsoup's completion callback.
 */
#include "app/asset_server.hpp"

#include "app/embedded_assets.hpp"
#include "core/csp.hpp"

#ifdef NODERA_DEV_SERVER
#include <libsoup/soup.h>
#endif

namespace nodera {

AssetServer embeddedAssetServer() {
  // The policy is built once per server and copied into the closure, so every response, a 404
  // included, carries the same header.
  const std::string policy = productionContentSecurityPolicy(startupScriptHash());
  return [policy](const std::string& target, std::function<void(platform::ServedAsset)> respond) {
    platform::ServedAsset served;
    served.headers.emplace_back("Content-Security-Policy", policy);
    served.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (auto asset = embeddedAssets().find(target)) {
      served.bytes = std::move(asset->bytes);
      served.contentType = std::string(asset->mimeType);
    } else {
      served.status = 404;
      served.bytes = "not found";
      served.contentType = "text/plain; charset=utf-8";
    }
    respond(std::move(served));
  };
}

#ifdef NODERA_DEV_SERVER
AssetServer devServerProxy() {
  return [](const std::string& target, std::function<void(platform::ServedAsset)> respond) {
    // Created on the first proxied request and kept for the life of the process; every later
    // request shares it.
    static SoupSession* session = soup_session_new();
    struct Pending {
      SoupMessage* message;
      std::function<void(platform::ServedAsset)> respond;
    };
    // The heap-allocated Pending carries the message and the callback through the async call and
    // is deleted by whichever path finishes with it. soup_message_new gives null for a target that
    // does not form a valid URI, which is answered as 400.
    auto* pending = new Pending{soup_message_new("GET", ("http://127.0.0.1:5173" + target).c_str()), std::move(respond)};
    if (!pending->message) {
      pending->respond(platform::ServedAsset{400, "bad request", "text/plain", {}});
      delete pending;
      return;
    }
    soup_session_send_and_read_async(
        session, pending->message, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          platform::ServedAsset served;
          served.headers.emplace_back("Content-Security-Policy", developmentContentSecurityPolicy());
          GError* error = nullptr;
          // Any HTTP answer counts as success here, so a 404 from the dev server passes through
          // with its own status; only a failed exchange takes the 502 branch.
          if (GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error)) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
            served.status = static_cast<int>(soup_message_get_status(p->message));
            served.bytes.assign(bytes ? bytes : "", size);
            const char* type = soup_message_headers_get_content_type(soup_message_get_response_headers(p->message), nullptr);
            served.contentType = type ? type : "application/octet-stream";
            g_bytes_unref(body);
          } else {
            served.status = 502;
            served.bytes = std::string("dev server: ") + (error ? error->message : "no answer");
            served.contentType = "text/plain; charset=utf-8";
            if (error) g_error_free(error);
          }
          p->respond(std::move(served));
          g_object_unref(p->message);
          delete p;
        },
        pending);
  };
}
#endif

}  // namespace nodera
