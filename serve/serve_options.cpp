// Reading zuvav-serve's command line: each option is a row of a table.
#include "serve_options.h"

#include <array>
#include <charconv>
#include <functional>

#include <boost/asio/ip/address.hpp>

#include "game/option_value.h"

namespace serve {
namespace {

// Accepts a decimal number only if it is the whole text and within low and high, both included.
// "80x" stops before its end, " 80" and "+80" do not parse, and a number too big for long comes
// back as an error. The caller must not use `out` when this returns false, since it may hold a
// number outside the range.
bool number(const std::string& text, long low, long high, long& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && out >= low && out <= high;
}

// One row of the table: an option that needs a value, and the function that checks and stores it.
// The message that `take` returns is only the end of a sentence; takeValueOption puts the option's
// name before it.
struct ValueOption {
  std::string_view name;
  // Takes the value; returns what is wrong with it, or nothing.
  std::function<std::string(ServeOptions&, const std::string&)> take;
};

// Makes the `take` function of a numeric option. The bounds and the setter are captured by value,
// because the function lives on in the table after this call has returned. The setter runs only
// for a number within the bounds, so its narrowing cast is covered by them: --port stops at 65535,
// the most a 16-bit port can hold.
std::function<std::string(ServeOptions&, const std::string&)> numberInto(long low, long high,
                                                                         std::function<void(ServeOptions&, long)> set) {
  return [=](ServeOptions& o, const std::string& value) -> std::string {
    long n = 0;
    if (!number(value, low, high, n)) return "needs a number from " + std::to_string(low) + " to " + std::to_string(high);
    set(o, n);
    // An empty string means that the value was taken.
    return {};
  };
}

// The address is parsed only to check it, and the text is stored as it was given. make_address
// looks no names up, so a host name is refused. After an error the settings are unchanged.
std::string proxyAddress(ServeOptions& o, const std::string& value) {
  boost::system::error_code error;
  boost::asio::ip::make_address(value, error);
  if (error) return "needs an IP address";
  o.host.proxy = value;
  return {};
}

// The accepted words are decided by parseWatchPolicy; the message here repeats them and must be
// kept in step.
std::string watchPolicy(ServeOptions& o, const std::string& value) {
  const std::optional<WatchPolicy> policy = parseWatchPolicy(value);
  if (!policy) return "needs public, players or off";
  o.host.watch = *policy;
  return {};
}

// Built at the first call and shared afterwards. The array's size must match the rows: one row too
// many does not compile, but one too few leaves a last entry without a name or a function. A new
// option therefore needs its row, a larger size here and in the return type, and a line in
// serveHelpText.
const std::array<ValueOption, 16>& valueOptions() {
  static const std::array<ValueOption, 16> options = {{
      {"--data", [](ServeOptions& o, const std::string& v) { o.host.dataFolder = v; return std::string(); }},
      {"--listen", [](ServeOptions& o, const std::string& v) { o.host.address = v; return std::string(); }},
      {"--port", numberInto(0, 65535, [](ServeOptions& o, long n) { o.host.port = static_cast<unsigned short>(n); })},
      {"--max-games", numberInto(1, 100000, [](ServeOptions& o, long n) { o.host.maxGames = static_cast<std::size_t>(n); })},
      {"--idle-seconds",
       numberInto(1, 7 * 24 * 3600, [](ServeOptions& o, long n) { o.host.idleTimeout = std::chrono::seconds(n); })},
      {"--hangup-grace",
       numberInto(1, 3600, [](ServeOptions& o, long n) { o.host.hangUpGrace = std::chrono::seconds(n); })},
      {"--header-seconds",
       numberInto(1, 3600, [](ServeOptions& o, long n) { o.host.headerTimeout = std::chrono::seconds(n); })},
      {"--origin", [](ServeOptions& o, const std::string& v) { o.host.publicOrigin = v; return std::string(); }},
      {"--proxy", proxyAddress},
      {"--hash-threads", numberInto(1, 64, [](ServeOptions& o, long n) { o.host.hashThreads = static_cast<int>(n); })},
      {"--threads", numberInto(0, 1024, [](ServeOptions& o, long n) { o.host.relayThreads = static_cast<std::size_t>(n); })},
      {"--zuvav", [](ServeOptions& o, const std::string& v) { o.launcher = v; return std::string(); }},
      {"--watch", watchPolicy},
      {"--max-watchers",
       numberInto(1, 100000, [](ServeOptions& o, long n) { o.host.maxWatchers = static_cast<std::size_t>(n); })},
      {"--recordings",
       numberInto(1, 100000, [](ServeOptions& o, long n) { o.host.recordings.count = static_cast<std::size_t>(n); })},
      {"--recordings-mib", numberInto(1, 1 << 20, [](ServeOptions& o, long n) {
         // Mebibytes become bytes: 64 gives 67108864. The cast comes before the shift so that the
         // arithmetic has 64 bits, as the largest value allowed, 1 << 20, becomes 2 to the power
         // of 40.
         o.host.recordings.bytes = static_cast<std::uint64_t>(n) << 20;
       })},
  }};
  return options;
}

// Takes "--name VALUE" or "--name=VALUE"; returns whether the argument was this option.
bool takeValueOption(const ValueOption& option, const std::vector<std::string>& arguments, std::size_t& i,
                     ServeOptions& out) {
  // The index is passed by reference because "--name VALUE" spans two arguments, while the loop in
  // parseServeOptions steps over only one by itself.
  const std::optional<std::string> value = game::optionValue(option.name, arguments, i);
  if (!value) return false;
  // An empty value, as in "--data=", is an error of this option. True is still returned, since
  // otherwise the caller would go on and call the option unknown.
  if (value->empty()) {
    out.error = std::string(option.name) + " needs a value";
    return true;
  }
  const std::string problem = option.take(out, *value);
  if (!problem.empty()) out.error = std::string(option.name) + " " + problem;
  return true;
}

}  // namespace

// Reads the arguments from left to right into one ServeOptions, and reports trouble in its `error`
// field instead of throwing. For "accounts --data d remove NAME" the mode becomes Accounts, the
// table takes "--data d", and accountsCommand ends up as "remove", "NAME".
ServeOptions parseServeOptions(const std::vector<std::string>& arguments) {
  ServeOptions out;
  std::size_t i = 0;
  // The mode word counts only as the very first argument. Later on, "ssh" is an unknown option, or
  // a word of the command in accounts mode.
  if (!arguments.empty() && arguments[0] == "ssh") {
    out.mode = ServeOptions::Mode::Ssh;
    i = 1;
  } else if (!arguments.empty() && arguments[0] == "accounts") {
    out.mode = ServeOptions::Mode::Accounts;
    i = 1;
  }
  // Stops at the first error, so that is the one reported and no later option can overwrite it.
  for (; i < arguments.size() && out.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    // Returns at once, past the check for --data below, so help can be asked for without a data
    // folder. An error in an earlier argument has already ended the loop.
    if (argument == "--help" || argument == "-h") {
      out.mode = ServeOptions::Mode::Help;
      return out;
    }
    if (argument == "--secure-cookie") {
      out.host.secureCookie = true;
      continue;
    }
    // Words without a dash make up the accounts command, in their order. They may stand before or
    // after --data, whose own value is consumed together with it in the table loop.
    if (out.mode == ServeOptions::Mode::Accounts && !argument.starts_with("-")) {
      out.accountsCommand.push_back(argument);
      continue;
    }
    // Stands before the table loop, which would otherwise accept options such as --port here. Both
    // spellings of --data must be let through.
    if (out.mode == ServeOptions::Mode::Accounts && argument != "--data" && !argument.starts_with("--data=")) {
      out.error = "the accounts command takes --data only, not " + argument;
      break;
    }
    if (argument == "--require-sandbox") {
      out.requireSandbox = true;
      continue;
    }
    bool taken = false;
    // Each row is offered the argument until one claims it. A row that claims it with a bad value
    // ends the search too, having set the error.
    for (const ValueOption& option : valueOptions()) {
      if (takeValueOption(option, arguments, i, out)) {
        taken = true;
        break;
      }
    }
    if (!taken) out.error = "unknown option: " + argument;
  }
  // Needed in every mode but help. It is checked last and only without an earlier error, so that a
  // more exact message is not replaced.
  if (out.error.empty() && out.host.dataFolder.empty()) out.error = "--data names the host's data folder";
  return out;
}

// A fixed text, not built from valueOptions: the names, defaults and limits in it are written by
// hand and must follow any change to the table or to the settings.
std::string serveHelpText() {
  return R"(Usage: zuvav-serve --data DIR [options]
       zuvav-serve ssh --data DIR [--zuvav PATH] [--require-sandbox]
       zuvav-serve accounts --data DIR list | remove NAME | password NAME
                                       | lock NAME | unlock NAME

Hosts Vornal Keeper for many players: each signs up in a browser with a
name and a password and plays their own game, kept in DIR/players/NAME.
The second form is an ssh server's ForceCommand: it asks for the name and
password on the terminal, then runs the player's game there.
Every game is recorded in DIR/recordings/NAME (asciicast v2).
The third is for the host's keeper, also while the host runs: it lists the
accounts, removes one, sets a new password (read from the standard input,
without echo on a terminal), or locks and unlocks one. Removing, locking
and a new password sign the player out and hang their game up at once.

Options:
  --data DIR           the host's data folder: the database (host.db) and
                       the players' game folders (made when missing).
  --listen ADDRESS     the address to listen on. Default: 127.0.0.1.
  --port PORT          the port. Default: 8080; 0 takes any free port.
  --max-games N        games at once; more players are told the host is
                       full. Default: 200.
  --idle-seconds N     a game without a key for this long is put away.
                       Default: 900.
  --hangup-grace N     seconds a hung-up game has to hand its character off
                       before it is killed. Default: 10.
  --header-seconds N   seconds a connection has to send a request's
                       headers, and then its body. Default: 10.
  --origin URL         the address players reach the host by, when a proxy
                       stands in front (https://game.example); pages of any
                       other origin are refused.
  --proxy ADDRESS      the reverse proxy's own address (127.0.0.1): its
                       requests count under the visitor named last in their
                       X-Forwarded-For, which it must set; from anyone else
                       that header is ignored.
  --secure-cookie      mark the sign-in cookie Secure: for a host reached
                       over TLS.
  --hash-threads N     threads for password hashing. Default: 2.
  --threads N          threads for the players' connections and games; 0,
                       the default, one per core.
  --watch WHO          who may see the games in progress (/games), watch
                       them (/watch/NAME), see the players' recordings
                       (/recordings/NAME) and the hall of fame (/scores):
                       public (everyone), players (signed-in players) or
                       off (no one). Default: players.
  --max-watchers N     watchers on the whole host, each game taking at most
                       16; each holds one of the host's 2 x max-games + 64
                       connections. Default: half of --max-games.
  --recordings N       recordings kept per player, the oldest removed
                       first. Default: 100.
  --recordings-mib N   mebibytes of recordings kept per player. Default: 64.
  --zuvav PATH         the launcher to run. Default: zuvav beside zuvav-serve.
  --require-sandbox    refuse to start where the kernel has no Landlock to
                       wall each game in; by default the host then says so
                       and runs the games with their limits only.
  -h, --help           show this text.
)";
}

}  // namespace serve
