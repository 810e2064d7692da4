// A host database of its own for a test, in a folder of its own, and a
// wall clock the test moves by hand.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <memory>

#include "clock.h"
#include "database.h"
#include "host_schema.h"
#include "password.h"
#include "tests/support/temp_folder.h"

namespace serve {

// The cheapest cost libsodium allows: the tests check the bookkeeping, not the cost.
inline const password::Cost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};

struct TestDatabase {
  TestDatabase() { password::start(); }
  std::filesystem::path file() const { return folder.path() / "host.db"; }
  // Opens the file again, as another process or a restarted host would.
  std::unique_ptr<Database> openAgain() const { return std::make_unique<Database>(file(), hostSchema()); }

  testing_support::TempFolder folder;
  Database db{file(), hostSchema()};
  std::int64_t now = 1'800'000'000;
  WallClock clock = [this] { return now; };
};

}  // namespace serve
