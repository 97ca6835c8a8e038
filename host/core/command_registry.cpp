/*
 * Checks and routes a page's requests to the host's command handlers. Bridge::handle checks the
 * request's shape and compares its "key" with the run key, then passes the command name and
 * arguments to CommandRegistry::dispatch. dispatch looks up the entry, runs checkArguments against
 * its ArgSpecs and calls the handler only when no problem is found. Each rejection is answered as
 * a CommandError through the same Reply and returns without reaching a handler.
 */
#include "core/command_registry.hpp"

namespace nodera {
namespace {

// Every type not listed, including the integer, unsigned and floating kinds, reads as "a number"
// in rejection texts.
const char* typeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a number";
  }
}

// The final return is reached only for a value outside the enum's six members.
const char* expected(ArgType type) {
  switch (type) {
    case ArgType::String: return "a string";
    case ArgType::Boolean: return "a boolean";
    case ArgType::Object: return "an object";
    case ArgType::Array: return "an array";
    case ArgType::NullableString: return "a string or null";
    case ArgType::NullableBoolean: return "a boolean or null";
  }
  return "a value";
}

// The nullable types also accept an explicit JSON null.
bool fits(ArgType type, const nlohmann::json& value) {
  switch (type) {
    case ArgType::String: return value.is_string();
    case ArgType::Boolean: return value.is_boolean();
    case ArgType::Object: return value.is_object();
    case ArgType::Array: return value.is_array();
    case ArgType::NullableString: return value.is_null() || value.is_string();
    case ArgType::NullableBoolean: return value.is_null() || value.is_boolean();
  }
  return false;
}

// Compares without an early exit so the time taken says nothing about how much of the key matched.
bool sameKey(const std::string& a, const std::string& b) {
  // The length check does exit early, so timing can show only whether the lengths match, not how
  // many bytes do.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // XOR of each byte pair is ORed into diff, which stays 0 only when every byte matches.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// Assigning through the map replaces an earlier command of the same name.
void CommandRegistry::add(std::string name, std::vector<ArgSpec> args, CommandHandler handler) {
  commands_[std::move(name)] = Entry{std::move(args), std::move(handler)};
}

std::string CommandRegistry::checkArguments(const std::string& command, const std::vector<ArgSpec>& specs,
                                            const nlohmann::json& args) {
  // Null (no arguments given) passes here and later acts as an empty object; any other non-object
  // fails, e.g. an array gives "arguments must be an object, got an array".
  if (!args.is_null() && !args.is_object()) {
    return "command " + command + ": arguments must be an object, got " + typeName(args);
  }
  for (const auto& spec : specs) {
    // With null arguments every spec counts as absent: a required one fails and an optional one is
    // skipped.
    const auto it = args.is_object() ? args.find(spec.name) : args.end();
    if (!args.is_object() || it == args.end()) {
      if (spec.required) return "command " + command + " missing required key " + spec.name;
      continue;
    }
    // An explicit null is present, so it fits only the nullable types.
    if (!fits(spec.type, *it)) {
      return "invalid args `" + spec.name + "` for command `" + command + "`: expected " + expected(spec.type) + ", got " +
             typeName(*it);
    }
    // The element test runs only when the spec has one and the value is an array; the first bad
    // element is named by index, e.g. ["a", 3] under a string test fails at element 1, got a
    // number.
    if (spec.element.fits && it->is_array()) {
      for (std::size_t i = 0; i < it->size(); ++i) {
        if (!spec.element.fits((*it)[i])) {
          return "invalid args `" + spec.name + "` for command `" + command + "`: element " + std::to_string(i) + " expected " +
                 spec.element.expected + ", got " + typeName((*it)[i]);
        }
      }
    }
  }
  // Specs are checked in order and only the first problem is reported; an empty string means the
  // arguments fit.
  return {};
}

void CommandRegistry::dispatch(const CommandContext& context, const std::string& name, const nlohmann::json& args,
                               Reply reply) const {
  const auto it = commands_.find(name);
  if (it == commands_.end()) {
    reply(CommandError{"command " + name + " not found"});
    return;
  }
  if (auto problem = checkArguments(name, it->second.args, args); !problem.empty()) {
    reply(CommandError{std::move(problem)});
    return;
  }
  // The handler receives an empty object in place of null, so it never has to handle null
  // arguments.
  it->second.handler(context, args.is_null() ? nlohmann::json::object() : args, std::move(reply));
}

void Bridge::handle(const CommandContext& context, const nlohmann::json& message, Reply reply) const {
  if (!message.is_object()) {
    reply(CommandError{"bridge: a request must be an object"});
    return;
  }
  const auto key = message.find("key");
  // A missing key, a non-string key and a wrong key all get the same text, and this check comes
  // before the command is read, so an unauthenticated request learns nothing about the commands.
  if (key == message.end() || !key->is_string() || !sameKey(key->get<std::string>(), runKey_)) {
    reply(CommandError{"bridge: request not authenticated"});
    return;
  }
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string()) {
    reply(CommandError{"bridge: a request must name its command"});
    return;
  }
  const auto args = message.find("args");
  // A missing "args" becomes JSON null, which dispatch treats exactly like an explicit "args":
  // null.
  registry_.dispatch(context, command->get<std::string>(), args == message.end() ? nlohmann::json() : *args, std::move(reply));
}

}  // namespace nodera
