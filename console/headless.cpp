// The headless front end: keys come off the front of the script, and when
// it runs out the program meets the end of its input, as on a terminal that
// was closed, so a test's last key leads to the program's own ending.
#include "headless.h"

namespace console {

void Headless::pushKeys(std::string_view keys) {
  for (const char key : keys) keys_.push_back(static_cast<unsigned char>(key));
}

void Headless::writePlain(std::string_view utf8, bool lineEnd) {
  plain_ += utf8;
  if (lineEnd) plain_ += '\n';
}

int Headless::readKey(const Screen& screen) {
  if (onKeyWait_) onKeyWait_(screen);
  if (keys_.empty()) throw InputClosed("end of scripted keys");
  const int key = keys_.front();
  keys_.pop_front();
  ++keysRead_;
  return key;
}

}  // namespace console
