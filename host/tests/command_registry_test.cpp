/*
 * Tests the command registry and the bridge that authenticates and validates page requests before
 * any handler runs. A command is registered with a name, an argument schema and a handler that
 * answers through a Reply callback. The bridge checks the key, the request shape, the command name
 * and each argument, and only then calls the handler with the caller's window context. The fixture
 * records what a handler received, so tests can prove a rejected request never reached one.
 */
#include "core/command_registry.hpp"
#include "core/recent_documents.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// `ran` shows the callback was invoked; `error` holds a CommandError message, and `value` holds
// the JSON otherwise.
struct Outcome {
  bool ran = false;
  std::optional<std::string> error;
  nlohmann::ordered_json value;
};

class CommandRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Schema fields read as name, type, required: `dark` must be present and a plain boolean.
    registry.add("sync_window_chrome_theme", {{"dark", nodera::ArgType::Boolean, true}},
                 [this](const nodera::CommandContext& c, const json& args, nodera::Reply reply) {
                   ranWith = args;
                   caller = c.windowLabel;
                   reply(nlohmann::ordered_json());
                 });
    registry.add("open_settings_window",
                 {{"section", nodera::ArgType::NullableString, false}, {"dark", nodera::ArgType::NullableBoolean, false}},
                 [this](const nodera::CommandContext&, const json& args, nodera::Reply reply) {
                   ranWith = args;
                   reply(nlohmann::ordered_json(true));
                 });
    // The fourth field checks each array element. Per the error text, an element is an object with
    // string id and title, or a pair of strings.
    registry.add("sync_recent_documents", {{"entries", nodera::ArgType::Array, true, nodera::kRecentDocumentElement}},
                 [this](const nodera::CommandContext&, const json& args, nodera::Reply reply) {
                   ranWith = args;
                   reply(nlohmann::ordered_json());
                 });
  }

  Outcome send(const json& message) {
    Outcome out;
    // `out` is read as soon as handle returns, so these tests rely on the reply arriving
    // synchronously. "main" is the window label the handler sees.
    bridge.handle({"main"}, message, [&out](nodera::CommandResult result) {
      out.ran = true;
      if (auto* e = std::get_if<nodera::CommandError>(&result)) out.error = e->message;
      else out.value = std::get<nlohmann::ordered_json>(result);
    });
    return out;
  }

  nodera::CommandRegistry registry;
  // Every request must carry "k3y" as its key to be authenticated.
  nodera::Bridge bridge{registry, "k3y"};
  json ranWith;
  std::string caller;
};

TEST_F(CommandRegistryTest, RunsWellFormedRequestsFromTheCallingWindow) {
  const auto out = send({{"key", "k3y"}, {"command", "sync_window_chrome_theme"}, {"args", {{"dark", true}}}});
  ASSERT_TRUE(out.ran);
  EXPECT_FALSE(out.error);
  EXPECT_EQ(ranWith, json({{"dark", true}}));
  EXPECT_EQ(caller, "main");

  // Optional nullable arguments may be missing, null or of their type; missing `args` is {}.
  for (const json& args : {json::object(), json({{"section", nullptr}, {"dark", nullptr}}), json({{"section", "storage"}})}) {
    EXPECT_FALSE(send({{"key", "k3y"}, {"command", "open_settings_window"}, {"args", args}}).error) << args;
  }
  EXPECT_FALSE(send({{"key", "k3y"}, {"command", "open_settings_window"}}).error);
  // Both element forms may be mixed in one array.
  EXPECT_FALSE(send({{"key", "k3y"}, {"command", "sync_recent_documents"}, {"args", {{"entries", json::parse(R"([["a", "b"], {"id": "c", "title": "d"}])")}}}}).error);
}

TEST_F(CommandRegistryTest, RejectsBadRequestsBeforeAnyCommandRuns) {
  // Each case fails at a different check: unknown command, missing required key, wrong type, null
  // for a non-nullable type, a number for a nullable boolean, array args, a wrong or missing key,
  // a missing command, a non-object request, and a bad array element. The element index is
  // zero-based.
  const std::pair<json, std::string> cases[] = {
      {{{"key", "k3y"}, {"command", "no_such_command"}}, "command no_such_command not found"},
      {{{"key", "k3y"}, {"command", "sync_window_chrome_theme"}, {"args", json::object()}},
       "command sync_window_chrome_theme missing required key dark"},
      {{{"key", "k3y"}, {"command", "sync_window_chrome_theme"}, {"args", {{"dark", "yes"}}}},
       "invalid args `dark` for command `sync_window_chrome_theme`: expected a boolean, got a string"},
      {{{"key", "k3y"}, {"command", "sync_window_chrome_theme"}, {"args", {{"dark", nullptr}}}},
       "invalid args `dark` for command `sync_window_chrome_theme`: expected a boolean, got null"},
      {{{"key", "k3y"}, {"command", "open_settings_window"}, {"args", {{"dark", 1}}}},
       "invalid args `dark` for command `open_settings_window`: expected a boolean or null, got a number"},
      {{{"key", "k3y"}, {"command", "open_settings_window"}, {"args", json::array()}},
       "command open_settings_window: arguments must be an object, got an array"},
      {{{"key", "wrong"}, {"command", "sync_window_chrome_theme"}, {"args", {{"dark", true}}}}, "bridge: request not authenticated"},
      {{{"command", "sync_window_chrome_theme"}, {"args", {{"dark", true}}}}, "bridge: request not authenticated"},
      {{{"key", "k3y"}}, "bridge: a request must name its command"},
      {json("text"), "bridge: a request must be an object"},
      {{{"key", "k3y"}, {"command", "sync_recent_documents"}, {"args", {{"entries", json::parse(R"([["a", "b"], {"id": 1, "title": "x"}])")}}}},
       "invalid args `entries` for command `sync_recent_documents`: element 1 expected {id: string, title: string} or [string, string], got an object"},
  };
  for (const auto& [message, error] : cases) {
    // Reset before each case so a run left over from an earlier case cannot hide one caused by
    // this case.
    ranWith = nullptr;
    const auto out = send(message);
    EXPECT_EQ(out.error, error) << message;
    EXPECT_TRUE(ranWith.is_null()) << message;
  }
}

}  // namespace
