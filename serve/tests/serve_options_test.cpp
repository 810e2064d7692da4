// zuvav-serve's command line.
#include "serve_options.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

// Gives word lists to parseServeOptions and compares the ServeOptions that comes back: the values
// under `host`, the mode, the accounts words and the error text. A refused command line is
// reported through `error`, which stays empty when the words are accepted, so the tests of good
// lines check it first. The lists hold no program name.
ServeOptions parse(std::vector<std::string> arguments) { return parseServeOptions(arguments); }

TEST(ServeOptionsTest, TheDefaultsListenOnLoopbackOnly) {
  const ServeOptions o = parse({"--data", "/srv/vk"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.host.dataFolder, "/srv/vk");
  EXPECT_EQ(o.host.address, "127.0.0.1");
  EXPECT_EQ(o.host.port, 8080);
  EXPECT_EQ(o.host.maxGames, 200u);
  EXPECT_EQ(o.host.idleTimeout, std::chrono::seconds(900));
  EXPECT_FALSE(o.host.secureCookie);
  EXPECT_EQ(o.host.publicOrigin, "");
  EXPECT_EQ(o.host.headerTimeout, std::chrono::seconds(10));
  EXPECT_EQ(o.host.proxy, "");
  EXPECT_FALSE(o.requireSandbox);
  EXPECT_EQ(o.host.relayThreads, 0u);
}

TEST(ServeOptionsTest, EveryOptionIsTaken) {
  // Both spellings are mixed on purpose: `--name=value`, and the value as the next word. Port 0 is
  // inside the accepted range, so it must not be taken for a missing value.
  const ServeOptions o = parse({"--data=/d", "--listen", "0.0.0.0", "--port=0", "--max-games", "3", "--idle-seconds=5",
                                "--hangup-grace", "2", "--origin", "https://game.example", "--secure-cookie",
                                "--hash-threads", "4", "--zuvav", "/opt/zuvav", "--header-seconds", "3",
                                "--proxy=::1", "--require-sandbox", "--threads", "3"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.host.address, "0.0.0.0");
  EXPECT_EQ(o.host.port, 0);
  EXPECT_EQ(o.host.maxGames, 3u);
  EXPECT_EQ(o.host.idleTimeout, std::chrono::seconds(5));
  EXPECT_EQ(o.host.hangUpGrace, std::chrono::seconds(2));
  EXPECT_EQ(o.host.publicOrigin, "https://game.example");
  EXPECT_TRUE(o.host.secureCookie);
  EXPECT_EQ(o.host.hashThreads, 4);
  EXPECT_EQ(o.launcher, std::filesystem::path("/opt/zuvav"));
  EXPECT_EQ(o.host.headerTimeout, std::chrono::seconds(3));
  EXPECT_EQ(o.host.proxy, "::1");
  EXPECT_TRUE(o.requireSandbox);
  EXPECT_EQ(o.host.relayThreads, 3u);
}

TEST(ServeOptionsTest, WrongCommandLinesSayWhy) {
  // The whole error text is compared, so a changed range or wording fails here. The numbers sit
  // just outside a bound (65536, 0, -1), and "80x" catches a parser that stops at the first
  // non-digit and takes 80. The later cases give a good --data first, so that a missing folder is
  // not the error reported.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "--data names the host's data folder"},
      {{"--data"}, "--data needs a value"},
      {{"--data="}, "--data needs a value"},
      {{"--data", "/d", "--port", "65536"}, "--port needs a number from 0 to 65535"},
      {{"--data", "/d", "--port", "80x"}, "--port needs a number from 0 to 65535"},
      {{"--data", "/d", "--max-games", "0"}, "--max-games needs a number from 1 to 100000"},
      {{"--data", "/d", "--idle-seconds", "-1"}, "--idle-seconds needs a number from 1 to 604800"},
      {{"--data", "/d", "--header-seconds", "0"}, "--header-seconds needs a number from 1 to 3600"},
      {{"--data", "/d", "--proxy", "proxy.example"}, "--proxy needs an IP address"},
      {{"--data", "/d", "--bogus"}, "unknown option: --bogus"},
  };
  for (const auto& [arguments, error] : cases) EXPECT_EQ(parse(arguments).error, error);
  // Help is asked for without --data and must still be recognised; only the mode is compared.
  EXPECT_EQ(parse({"--help"}).mode, ServeOptions::Mode::Help);
}

TEST(ServeOptionsTest, TheAccountsCommandTakesItsWordsAndTheDataFolderOnly) {
  // --data and its value are taken out from between the command's words, and the rest keep their
  // order without "accounts" itself: here {password, Alice}. The next check puts --data last.
  const ServeOptions o = parse({"accounts", "--data", "/d", "password", "Alice"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.mode, ServeOptions::Mode::Accounts);
  EXPECT_EQ(o.host.dataFolder, "/d");
  EXPECT_EQ(o.accountsCommand, (std::vector<std::string>{"password", "Alice"}));
  EXPECT_EQ(parse({"accounts", "list", "--data=/d"}).accountsCommand, std::vector<std::string>{"list"});
  // The value 1 is a valid port, so the refusal is for the option itself.
  EXPECT_EQ(parse({"accounts", "--data", "/d", "--port", "1", "list"}).error,
            "the accounts command takes --data only, not --port");
  EXPECT_EQ(parse({"accounts", "list"}).error, "--data names the host's data folder");
  EXPECT_EQ(parse({"--data", "/d", "list"}).error, "unknown option: list") << "words belong to the accounts command";
}

}  // namespace
}  // namespace serve
