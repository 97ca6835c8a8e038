#pragma once
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace nodera {

enum class ArgType { String, Boolean, Object, Array, NullableString, NullableBoolean };

/** What every element of an array argument must be: its description for the rejection, and the test. */
struct ElementCheck {
  const char* expected = nullptr;
  bool (*fits)(const nlohmann::json& element) = nullptr;
};

struct ArgSpec {
  std::string name;
  ArgType type;
  bool required;
  /** For an array argument: checked on each element, so that one bad element rejects the whole call. */
  ElementCheck element{};
};

// A command answers one JSON value or one error string.
struct CommandError {
  std::string message;
};
using CommandResult = std::variant<nlohmann::ordered_json, CommandError>;
using Reply = std::function<void(CommandResult)>;

struct CommandContext {
  std::string windowLabel;  // the window whose page sent the request
};

using CommandHandler = std::function<void(const CommandContext&, const nlohmann::json& args, Reply reply)>;

// The table of host commands. Arguments are checked against each command's shape before its handler
// runs, so handlers only ever see well-typed input.
class CommandRegistry {
 public:
  void add(std::string name, std::vector<ArgSpec> args, CommandHandler handler);

  // Runs `name` with `args`, or rejects it through `reply` with the bridge's own text when the
  // command is unknown or an argument is missing or of the wrong JSON type.
  void dispatch(const CommandContext& context, const std::string& name, const nlohmann::json& args, Reply reply) const;

  bool contains(const std::string& name) const { return commands_.contains(name); }

  // The argument check alone: the rejection text, or an empty string when the arguments fit.
  static std::string checkArguments(const std::string& command, const std::vector<ArgSpec>& specs, const nlohmann::json& args);

 private:
  struct Entry {
    std::vector<ArgSpec> args;
    CommandHandler handler;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

// Authenticates a page request {key, command, args} with the per-run key and hands it to the table.
class Bridge {
 public:
  Bridge(const CommandRegistry& registry, std::string runKey) : registry_(registry), runKey_(std::move(runKey)) {}
  void handle(const CommandContext& context, const nlohmann::json& message, Reply reply) const;

 private:
  const CommandRegistry& registry_;
  std::string runKey_;
};

}  // namespace nodera
